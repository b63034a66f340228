// SPDX-License-Identifier: MIT
#pragma once

#include <QFileDialog>

class QAbstractItemView;
class QLineEdit;

// The file-open dialog for one run: the caller makes it, runs it and destroys it, and with it goes
// everything it opened (its completion list among them). The file chosen is exactly the name the
// user typed, joined to the dialog's folder when it is relative: double quotes are part of the name,
// not a list of names. Enter in the name field takes it the first time, the completion list open or
// not, unless the user chose an entry of that list with the arrow keys.
class TypedNameDialog : public QFileDialog {
    Q_OBJECT
public:
    TypedNameDialog(QWidget* parent, const QString& folder, const QString& filter);

    // Puts a name into the name field, without leaving the dialog's folder.
    void SetFileName(const QString& path);
    // The chosen file's full path, empty until a file is chosen.
    QString FileName() const { return chosen_; }

public slots:
    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* nameField() const;
    // The path the name field names: joined to the dialog's folder when relative, "~" for the home
    // folder where no such name is in the folder.
    QString typedPath() const;

    QLineEdit* field_ = nullptr;
    QAbstractItemView* completions_ = nullptr;
    QString chosen_;
};

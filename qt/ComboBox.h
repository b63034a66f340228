// SPDX-License-Identifier: MIT
#pragma once

#include <QComboBox>

// A drop-down list with an editable text field whose change event comes only from the user:
// picking an item (mouse or keyboard) or editing the text. Selecting, setting the text, adding
// and clearing from code raise nothing. Text the user types selects the first item that reads
// exactly so (case and all), and no item when none does.
class ComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit ComboBox(QWidget* parent = nullptr);

    int ItemIndex() const { return currentIndex(); }
    // Selects item i and shows its text; an i that names no item leaves no selection and no text.
    void SelectItem(int i);
    // The text of item i, or the empty text for an i that names no item.
    QString ItemText(int i) const;
    QString Text() const;
    void SetText(const QString& text);
    void AddItem(const QString& text);
    void Clear();

signals:
    void userChanged();

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    void selectTypedText();
};

// SPDX-License-Identifier: MIT
#pragma once

#include "ListBoxControl.h"

#include <QListWidget>

// A single-selection list whose click event comes only when the user selects a row with the mouse
// or the keyboard, never when code selects, adds or clears. Once a row is selected the user cannot
// take the selection away: a click on the blank area or Ctrl with a click or Space keeps it.
class QtListBox : public QListWidget, public ListBoxControl {
    Q_OBJECT
public:
    explicit QtListBox(QWidget* parent = nullptr);

    void Clear() override;
    void AddRow(const std::string& text) override;
    void SetRows(const std::vector<std::string>& rows) override;
    [[nodiscard]] int ItemIndex() const override;
    void SelectRow(int i) override;

signals:
    void userClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;

private:
    void layOutRowsBeforeThePaint();
    void showFromTheFirstRow();

    int rowAtPress_ = -1;
    bool pressed_ = false;
    bool layoutQueued_ = false;
};

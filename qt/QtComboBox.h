// SPDX-License-Identifier: MIT
#pragma once

#include "ComboBoxControl.h"

#include <QComboBox>

// A drop-down list with an editable text field whose change event comes only from the user:
// picking an item (mouse or keyboard) or editing the text. Selecting, setting the text, adding
// and clearing from code raise nothing. Text the user types selects the item it names by
// ComboBoxRules, and no item when it names none.
class QtComboBox : public QComboBox, public ComboBoxControl {
    Q_OBJECT
public:
    explicit QtComboBox(QWidget* parent = nullptr);

    void Clear() override;
    void AddItem(const std::string& text) override;
    void SetItems(const std::vector<std::string>& items) override;
    [[nodiscard]] int ItemIndex() const override { return currentIndex(); }
    void SelectItem(int i) override;
    [[nodiscard]] std::string ItemText(int i) const override;
    [[nodiscard]] std::string Text() const override;
    void SetText(const std::string& text) override;

signals:
    void userChanged();

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    void selectTypedText();
};

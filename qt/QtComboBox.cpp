// SPDX-License-Identifier: MIT
#include "QtComboBox.h"
#include "ComboBoxRules.h"
#include "TextControl.h"

#include <QLineEdit>
#include <QWheelEvent>

QtComboBox::QtComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);  // Enter in the text field must not add an item
    setCompleter(nullptr);
    setMaxVisibleItems(8);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QComboBox::activated, this, &QtComboBox::userChanged);
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
        selectTypedText();
        emit userChanged();
    });
}

void QtComboBox::selectTypedText()
{
    QLineEdit* edit = lineEdit();
    const QString typed = edit->text();
    std::vector<std::string> items;
    items.reserve(static_cast<size_t>(count()));
    for (int i = 0; i < count(); ++i)
        items.push_back(itemText(i).toStdString());
    const int match = ComboBoxRules::ItemForTypedText(items, typed.toStdString());
    if (match == currentIndex())
        return;
    // Selecting puts the item's text into the field; the user's text and caret must stay.
    const int caret = edit->cursorPosition();
    setCurrentIndex(match);
    if (edit->text() != typed) {
        edit->setText(typed);
        edit->setCursorPosition(caret);
    }
}

void QtComboBox::SelectItem(int i)
{
    if (i < 0 || i >= count()) {
        setCurrentIndex(-1);
        lineEdit()->clear();
        return;
    }
    setCurrentIndex(i);
    SetTextIfChanged(lineEdit(), itemText(i));
}

std::string QtComboBox::ItemText(int i) const
{
    if (i < 0 || i >= count())
        return {};
    return itemText(i).toStdString();
}

std::string QtComboBox::Text() const
{
    return lineEdit()->text().toStdString();
}

void QtComboBox::SetText(const std::string& text)
{
    SetTextIfChanged(lineEdit(), QString::fromStdString(text));
}

void QtComboBox::AddItem(const std::string& text)
{
    // Adding the first item would otherwise select it and show its text.
    const int before = currentIndex();
    const QString shown = lineEdit()->text();
    addItem(QString::fromStdString(text));
    if (currentIndex() != before) {
        setCurrentIndex(before);
        SetTextIfChanged(lineEdit(), shown);
    }
}

void QtComboBox::SetItems(const std::vector<std::string>& items)
{
    // As Clear() leaves it, keeping the items that read as before.
    const int wanted = static_cast<int>(items.size());
    if (count() > wanted)
        model()->removeRows(wanted, count() - wanted);
    QStringList added;
    for (int i = 0; i < wanted; ++i) {
        const QString text = QString::fromStdString(items[static_cast<size_t>(i)]);
        if (i >= count())
            added.append(text);
        else if (itemText(i) != text)
            setItemText(i, text);
    }
    if (!added.isEmpty())
        insertItems(count(), added);
    // Last: changing or removing the selected item, or filling an empty box, selects and shows one.
    SelectItem(-1);
}

void QtComboBox::Clear()
{
    clear();
    lineEdit()->clear();
}

void QtComboBox::wheelEvent(QWheelEvent* event)
{
    // A wheel passing over a box without the focus must change nothing.
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

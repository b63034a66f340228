// SPDX-License-Identifier: MIT
#include "QtListBox.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

QtListBox::QtListBox(QWidget* parent)
    : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setSortingEnabled(false);
}

int QtListBox::ItemIndex() const
{
    const QList<QListWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? -1 : row(selected.first());
}

void QtListBox::SelectRow(int i)
{
    if (i == ItemIndex())
        return;
    if (i < 0 || i >= count()) {
        clearSelection();
        setCurrentRow(-1);
        return;
    }
    setCurrentRow(i);
}

void QtListBox::AddRow(const std::string& text)
{
    addItem(QString::fromStdString(text));
    layOutRowsBeforeThePaint();
}

void QtListBox::SetRows(const std::vector<std::string>& rows)
{
    // As Clear() leaves it: nothing selected, no current row, the first row at the top. Rows that
    // read as before are kept, and only the rows that changed are drawn again.
    selectionModel()->clear();
    showFromTheFirstRow();
    const int wanted = static_cast<int>(rows.size());
    if (count() > wanted)
        model()->removeRows(wanted, count() - wanted);
    for (int i = 0; i < wanted; ++i) {
        const QString text = QString::fromStdString(rows[static_cast<size_t>(i)]);
        if (i >= count())
            addItem(text);
        else if (item(i)->text() != text)
            item(i)->setText(text);
    }
    layOutRowsBeforeThePaint();
}

void QtListBox::Clear()
{
    clear();
    showFromTheFirstRow();
    layOutRowsBeforeThePaint();
}

// The rows added next show from the first, as a cleared list box shows them; the view would keep
// the old scroll position when as many rows come back.
void QtListBox::showFromTheFirstRow()
{
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
}

// The view lays its rows out from a timer, which runs after the window's next paint: that paint
// then draws the list empty, and the list is drawn again once the rows are laid out. A queued call
// runs before the paint, which the toolkit posts at low priority, so the rows are drawn once.
void QtListBox::layOutRowsBeforeThePaint()
{
    if (layoutQueued_)
        return;
    layoutQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            layoutQueued_ = false;
            if (isVisible())
                executeDelayedItemsLayout();
        },
        Qt::QueuedConnection);
}

QItemSelectionModel::SelectionFlags QtListBox::selectionCommand(const QModelIndex& index, const QEvent* event) const
{
    const QItemSelectionModel::SelectionFlags command = QListWidget::selectionCommand(index, event);
    if (!index.isValid())
        return QItemSelectionModel::NoUpdate;
    if (command & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle)) {
        if (selectionModel()->isSelected(index))
            return QItemSelectionModel::NoUpdate;
        return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    }
    return command;
}

void QtListBox::mousePressEvent(QMouseEvent* event)
{
    rowAtPress_ = ItemIndex();
    pressed_ = true;
    QListWidget::mousePressEvent(event);
}

void QtListBox::mouseReleaseEvent(QMouseEvent* event)
{
    QListWidget::mouseReleaseEvent(event);
    if (!pressed_)
        return;
    pressed_ = false;
    const bool onRow = itemAt(event->position().toPoint()) != nullptr;
    if (onRow || ItemIndex() != rowAtPress_)
        emit userClicked();
}

void QtListBox::keyPressEvent(QKeyEvent* event)
{
    const int before = ItemIndex();
    QListWidget::keyPressEvent(event);
    if (ItemIndex() != before)
        emit userClicked();
}

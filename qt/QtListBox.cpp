// SPDX-License-Identifier: MIT
#include "QtListBox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace {

// Draws a row as the style does, its text drawn in one call: the style lays every row's text out
// in a text layout of its own, which was most of what a list of other names cost to draw again
// after a load (32 rows, 45 thousand instructions each). The rows hold plain text, no icon, no
// check box, one line.
class RowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem row = option;
        initStyleOption(&row, index);
        const QWidget* widget = row.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        painter->save();
        painter->setClipRect(row.rect);
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &row, painter, widget);
        QPalette::ColorGroup group = row.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        if (group == QPalette::Normal && !(row.state & QStyle::State_Active))
            group = QPalette::Inactive;
        painter->setPen(
            row.palette.color(group, row.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        painter->setFont(row.font);
        // The whole row, as the style gives a row with neither icon nor check box, less the margin
        // it keeps on either side of the text.
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, &row, widget) + 1;
        const QRect room = row.rect.adjusted(margin, 0, -margin, 0);
        painter->drawText(room, int(row.displayAlignment) | Qt::TextSingleLine,
                          row.fontMetrics.elidedText(row.text, row.textElideMode, room.width()));
        if (row.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            focus.QStyleOption::operator=(row);
            focus.rect = style->subElementRect(QStyle::SE_ItemViewItemFocusRect, &row, widget);
            focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
            const QPalette::ColorGroup enabled =
                row.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
            focus.backgroundColor =
                row.palette.color(enabled, row.state & QStyle::State_Selected ? QPalette::Highlight : QPalette::Window);
            style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
        }
        painter->restore();
    }
};

}  // namespace

QtListBox::QtListBox(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setSortingEnabled(false);
    setItemDelegate(new RowDelegate(this));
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

// SPDX-License-Identifier: MIT
// The shared control cases on the Qt controls, in a shown window (offscreen).
#include "ControlHarness.h"

#include "QtCheckBox.h"
#include "QtComboBox.h"
#include "QtEdit.h"
#include "QtLabel.h"
#include "QtListBox.h"
#include "QtSpinEdit.h"
#include "QtWaitCursor.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace {

class QtControlHarness : public ControlHarness {
public:
    // The window holds one push button, other_, that FocusAndLeave moves the focus to.
    QtControlHarness()
        : window_(std::make_unique<QWidget>())
        , layout_(new QVBoxLayout(window_.get()))
        , other_(new QPushButton(QStringLiteral("other"), window_.get()))
    {
        layout_->addWidget(other_);
        window_->show();
        // Keys sent by QTest reach a widget only in an active window, so a window that never
        // becomes active is reported, and the cases still run.
        if (!QTest::qWaitForWindowActive(window_.get()))
            ADD_FAILURE() << "the test window did not become active";
    }

    SpinEditControl& MakeSpinEdit(int32_t minValue, int32_t maxValue) override
    {
        // add() gives the widget to the window, puts it in the layout and shows it.
        auto* edit = add(new QtSpinEdit);
        edit->SetRange(minValue, maxValue);
        // No control is passed, so the count is kept under the spin edit's SpinEditControl
        // address, the one TextChanges receives.
        countTextChanges(edit);
        // Refusals are counted under the QtSpinEdit's own address, which TypeCharacter looks up
        // with the same pointer.
        QObject::connect(edit, &QtSpinEdit::characterRefused, [this, edit] { ++refused_[edit]; });
        return *edit;
    }

    ComboBoxControl& MakeComboBox() override
    {
        auto* box = add(new QtComboBox);
        // Counted under the interface's address, which the cases hand back.
        const ComboBoxControl* control = box;
        // Under multiple inheritance the interface's address can differ from the widget's, so the
        // key must be the ComboBoxControl pointer, the same one &box gives in ChangeEvents.
        QObject::connect(box, &QtComboBox::userChanged, [this, control] { ++events_[control]; });
        return *box;
    }

    ListBoxControl& MakeListBox() override
    {
        auto* list = add(new QtListBox);
        const ListBoxControl* control = list;
        QObject::connect(list, &QtListBox::userClicked, [this, control] { ++events_[control]; });
        return *list;
    }

    CheckBoxControl& MakeCheckBox() override
    {
        // The QCheckBox belongs to the window while its QtCheckBox wrapper belongs to checkBoxes_,
        // and toggles are counted under the wrapper, the object the cases hold.
        auto* box = add(new QCheckBox(QStringLiteral("Bronze Working")));
        checkBoxes_.push_back(std::make_unique<QtCheckBox>(box));
        CheckBoxControl* control = checkBoxes_.back().get();
        QObject::connect(box, &QCheckBox::toggled, [this, control] { ++events_[control]; });
        return *control;
    }

    LabelControl& MakeLabel() override
    {
        auto* label = add(new QLabel);
        // Plain text keeps markup in the label's text from being rendered, so the width measured
        // is that of the text itself.
        label->setTextFormat(Qt::PlainText);
        // Sized by the label alone, as in the window: no layout stretches it.
        layout_->removeWidget(label);
        labels_.push_back(std::make_unique<QtLabel>(label));
        // Width is asked about the wrapper, so this map leads from it back to the QLabel whose
        // width is read.
        labelWidgets_[labels_.back().get()] = label;
        return *labels_.back();
    }

    WaitCursorControl& MakeWaitCursor() override
    {
        cursors_.push_back(std::make_unique<QtWaitCursor>());
        return *cursors_.back();
    }

    bool ShowsBusyPointer() const override
    {
        // Only the top of the application's override cursor stack counts; with no override cursor
        // at all the answer is false.
        const QCursor* cursor = QGuiApplication::overrideCursor();
        return cursor && cursor->shape() == Qt::WaitCursor;
    }

    EditControl& MakeEdit() override
    {
        auto* edit = add(new QLineEdit);
        edits_.push_back(std::make_unique<QtEdit>(edit));
        editWidgets_[edits_.back().get()] = edit;
        // Text changes are counted under the QtEdit wrapper's address, the one TextChanges(const
        // EditControl&) receives.
        countTextChanges(edit, edits_.back().get());
        return *edits_.back();
    }

    int ChangeEvents(const ComboBoxControl& box) const override { return count(events_, &box); }
    int ClickEvents(const ListBoxControl& list) const override { return count(events_, &list); }
    std::vector<std::string> Rows(const ListBoxControl& list) const override
    {
        // A list not made by this harness makes this reference cast throw std::bad_cast.
        const auto& widget = dynamic_cast<const QtListBox&>(list);
        std::vector<std::string> rows;
        for (int i = 0; i < widget.count(); ++i)
            rows.push_back(widget.item(i)->text().toStdString());
        return rows;
    }
    int StateChanges(const CheckBoxControl& box) const override { return count(events_, &box); }
    int TextChanges(const EditControl& edit) const override { return count(textChanges_, &edit); }
    int TextChanges(const SpinEditControl& edit) const override { return count(textChanges_, &edit); }

    // at() throws std::out_of_range for an edit not made by this harness.
    int Caret(const EditControl& edit) const override { return editWidgets_.at(&edit)->cursorPosition(); }
    int Caret(const SpinEditControl& edit) const override { return spin(edit)->cursorPosition(); }
    int Caret(const ComboBoxControl& box) const override { return combo(box)->lineEdit()->cursorPosition(); }
    void PutCaret(EditControl& edit, int position) override { putCaret(editWidgets_.at(&edit), position); }
    void PutCaret(SpinEditControl& edit, int position) override { putCaret(spin(edit), position); }
    void PutCaret(ComboBoxControl& box, int position) override
    {
        // The combo box takes the focus first, and only then does its line edit get the caret.
        combo(box)->setFocus();
        putCaret(combo(box)->lineEdit(), position);
    }

    int Width(const LabelControl& label) const override { return labelWidgets_.at(&label)->width(); }

    void ClickStepButton(SpinEditControl& edit, int direction) override
    {
        QtSpinEdit* e = spin(edit);
        // A positive direction clicks the up button; zero or a negative one clicks the down
        // button.
        QTest::mouseClick(direction > 0 ? e->upButton() : e->downButton(), Qt::LeftButton);
    }

    void PressStepKey(SpinEditControl& edit, int direction) override
    {
        QtSpinEdit* e = spin(edit);
        e->setFocus();
        QTest::keyClick(e, direction > 0 ? Qt::Key_Up : Qt::Key_Down);
    }

    bool TypeCharacter(SpinEditControl& edit, char32_t character) override
    {
        QtSpinEdit* e = spin(edit);
        e->setFocus();
        // A character counts as taken when characterRefused did not fire while its key was sent.
        const int before = count(refused_, e);
        const QString text = QString::fromUcs4(&character, 1);
        // The key code and the text go together, as the keyboard would send them: keyOf gives the
        // key and the text carries the character.
        QTest::sendKeyEvent(QTest::Click, e, keyOf(character), text, Qt::NoModifier);
        return count(refused_, e) == before;
    }

    void FocusAndLeave(SpinEditControl& edit) override
    {
        QtSpinEdit* e = spin(edit);
        e->setFocus(Qt::OtherFocusReason);
        // Taking the focus and then tabbing to other_ makes the spin edit lose the focus as a user
        // leaving it would.
        other_->setFocus(Qt::TabFocusReason);
    }

    void TypeIntoCombo(ComboBoxControl& box, const std::u32string& text) override
    {
        QtComboBox* b = combo(box);
        // The focus is set only when the box lacks it, so typing into a box that already has the
        // focus does not set the focus again.
        if (!b->hasFocus())
            b->setFocus();
        for (const char32_t c : text)
            QTest::keyClicks(b->lineEdit(), QString::fromUcs4(&c, 1));
    }

    void BrowseOpenList(ComboBoxControl& box, int downs, CloseList close) override
    {
        QtComboBox* b = combo(box);
        b->setFocus();
        // Alt+Down opens the popup list, and the keys that follow go to its view once its window
        // is shown.
        QTest::keyClick(b, Qt::Key_Down, Qt::AltModifier);
        QAbstractItemView* list = b->view();
        if (!QTest::qWaitForWindowExposed(list->window()))
            ADD_FAILURE() << "the open list did not show";
        for (int i = 0; i < downs; ++i)
            QTest::keyClick(list, Qt::Key_Down);
        // Enter or Esc must close the popup; a list window still visible afterwards is a failure.
        QTest::keyClick(list, close == CloseList::Enter ? Qt::Key_Return : Qt::Key_Escape);
        if (list->window()->isVisible())
            ADD_FAILURE() << "the list stayed open";
    }

    char32_t DecimalSeparator() const override
    {
        const QList<uint> separator = QLocale().decimalPoint().toUcs4();
        // The first code point of the default locale's decimal point; '.' when that string is
        // empty.
        return separator.isEmpty() ? U'.' : char32_t(separator.first());
    }

private:
    template <typename W>
    W* add(W* widget)
    {
        // A widget added to a window that is already shown stays hidden until show() is called, so
        // every control is shown here.
        widget->setParent(window_.get());
        layout_->addWidget(widget);
        widget->show();
        return widget;
    }

    void countTextChanges(QLineEdit* edit, const void* control = nullptr)
    {
        // Without a control, edit must be a QtSpinEdit; casting down to it and then up to
        // SpinEditControl gives the interface address that TextChanges(const SpinEditControl&)
        // looks up.
        const void* key = control ? control : static_cast<const SpinEditControl*>(static_cast<QtSpinEdit*>(edit));
        QObject::connect(edit, &QLineEdit::textChanged, [this, key] { ++textChanges_[key]; });
    }

    static void putCaret(QLineEdit* edit, int position)
    {
        // The line edit gets the focus before the caret is placed.
        if (!edit->hasFocus())
            edit->setFocus();
        edit->setCursorPosition(position);
    }

    static QtSpinEdit* spin(const SpinEditControl& edit)
    {
        // A control not made by this harness yields a null pointer here.
        return const_cast<QtSpinEdit*>(dynamic_cast<const QtSpinEdit*>(&edit));
    }

    static QtComboBox* combo(const ComboBoxControl& box)
    {
        return const_cast<QtComboBox*>(dynamic_cast<const QtComboBox*>(&box));
    }

    // Key is converted to const void* from its own static type, so a count is found only when the
    // pointer's type matches the one it was stored under; a key never counted reads 0.
    template <typename Key>
    static int count(const std::map<const void*, int>& counts, const Key* key)
    {
        const auto found = counts.find(key);
        return found == counts.end() ? 0 : found->second;
    }

    static Qt::Key keyOf(char32_t character)
    {
        switch (character) {
        case U'\b':
            return Qt::Key_Backspace;
        case U'\r':
        case U'\n':
            return Qt::Key_Return;
        default:
            break;
        }
        // Qt's letter key codes are the upper-case letters, so lower-case ones are shifted: 'c'
        // gives Key_A + 2, which is Key_C.
        if (character >= U'a' && character <= U'z')
            return Qt::Key(Qt::Key_A + int(character - U'a'));
        return Qt::Key(character);  // the key codes of ASCII's printable characters are the characters
    }

    // Members are destroyed in reverse order, so the wrappers in the vectors below go before
    // window_, which as their parent deletes all the widgets.
    std::unique_ptr<QWidget> window_;
    QVBoxLayout* layout_;
    QPushButton* other_;
    std::vector<std::unique_ptr<QtCheckBox>> checkBoxes_;
    std::vector<std::unique_ptr<QtLabel>> labels_;
    std::vector<std::unique_ptr<QtEdit>> edits_;
    std::vector<std::unique_ptr<QtWaitCursor>> cursors_;
    std::map<const LabelControl*, QLabel*> labelWidgets_;
    std::map<const EditControl*, QLineEdit*> editWidgets_;
    std::map<const void*, int> events_;
    std::map<const void*, int> textChanges_;
    std::map<const void*, int> refused_;
};

}  // namespace

std::unique_ptr<ControlHarness> MakeControlHarness()
{
    return std::make_unique<QtControlHarness>();
}

int main(int argc, char** argv)
{
    // QApplication must exist before any widget a test makes, and it takes the Qt options out of
    // argc and argv before gtest reads them.
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// SPDX-License-Identifier: MIT
#include "EditorTestCase.h"

#include <QTest>

void EditorTestCase::init()
{
    editor_ = std::make_unique<EditorUnderTest>();
}

// A failing QVERIFY returns early, which leaves editor_ alive until the next init replaces it.
void EditorTestCase::cleanup()
{
    ModalAnswerer& modals = editor_->modals();
    QVERIFY(modals.waitAllAnswered());
    QVERIFY2(modals.unexpected.isEmpty(), qPrintable(modals.unexpected.join(u'\n')));
    editor_.reset();
}

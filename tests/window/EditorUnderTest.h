#pragma once

#include "Main.h"
#include "ModalAnswerer.h"
#include "SaveDocument.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// One editor window on a document of its own, shown and active, with a configuration folder and a
// savegame folder of its own, so that no test sees another's remembered folder or the user's.
// Every modal widget it opens is answered by `answer`.
class EditorUnderTest {
public:
    EditorUnderTest()
    {
        qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit());
        document_ = std::make_unique<SaveDocument>();
        window_ = std::make_unique<TfrmMain>(*document_);
        window_->show();
        if (!QTest::qWaitForWindowActive(window_.get()))
            qWarning("the editor window did not become active");
    }

    TfrmMain& window() { return *window_; }
    SaveDocument& document() { return *document_; }
    QString games() const { return games_.path(); }
    QString saveDirFile() const { return TfrmMain::SaveDirFile(); }

    // Presses "Load Savegame" and chooses the file in the open dialog; an empty path cancels it.
    // `boxes` message or error boxes are expected after the dialog, and closed with Enter.
    void load(const QString& path, int boxes = 0)
    {
        answer.expectDialog(path);
        for (int i = 0; i < boxes; ++i)
            answer.expectBox();
        QTest::mouseClick(window_->btnLoad, Qt::LeftButton);
    }

    void save() { QTest::mouseClick(window_->btnSave, Qt::LeftButton); }

    ModalAnswerer answer;

private:
    QTemporaryDir config_;
    QTemporaryDir games_;
    std::unique_ptr<SaveDocument> document_;
    std::unique_ptr<TfrmMain> window_;
};

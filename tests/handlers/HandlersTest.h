// SPDX-License-Identifier: MIT
#pragma once

#include "FakeWindow.h"
#include "ImageBytes.h"
#include "SaveBuilder.h"
#include "SaveDocument.h"
#include "ScratchDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The base of a test of the handlers: a document, a window of fake controls on it, and a savegame
// folder, a home folder and a configuration folder of the test's own. Every box shown must have
// been taken (takeMessages, takeErrors) and every dialog answer used, by the end of the test and
// before each fresh start.
class HandlersTest : public ::testing::Test {
protected:
    HandlersTest() { fresh(); }
    void TearDown() override { expectAllTaken(); }

    // A new window on a new document and new folders, for the next case of a table.
    void fresh()
    {
        if (session_)
            expectAllTaken();
        session_.reset();
        session_ = std::make_unique<Session>();
    }

    FakeWindow& w() { return *session_->window; }
    SaveDocument& document() { return session_->document; }
    const std::filesystem::path& games() const { return session_->games.path(); }
    const std::filesystem::path& home() const { return session_->home.path(); }
    std::filesystem::path saveDirFile() const { return session_->saveDirFile(); }

    // Presses "Load Savegame" and chooses `path` in the dialog; true when the document then holds it.
    bool loadFile(const std::filesystem::path& path)
    {
        w().dialog.answers.push_back(Utf8(path));
        w().click("btnLoad");
        return document().LoadedFile == path;
    }
    // Writes the fixture into the savegame folder and loads it.
    bool load(const SaveBuilder& save, const std::string& name = "game.SAV")
    {
        return loadFile(save.writeFile(games(), name));
    }
    void cancelLoad()
    {
        w().dialog.answers.push_back(std::nullopt);
        w().click("btnLoad");
    }

    std::vector<std::string> takeMessages() { return std::exchange(w().messages.shown, {}); }
    std::vector<std::string> takeErrors() { return std::exchange(w().errors.shown, {}); }

    // The whole image, all of its capacity, for byte-for-byte comparisons.
    std::vector<uint8_t> image()
    {
        const auto& bytes = document().Image.SaveBuf;
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }

private:
    struct Session {
        Session() : window(std::make_unique<FakeWindow>(document, MainEnvironment{saveDirFile(), Utf8(home.path())})) {}
        std::filesystem::path saveDirFile() const { return config.filePath("savedir.ini"); }

        ScratchDir games;
        ScratchDir home;
        ScratchDir config;
        SaveDocument document;
        std::unique_ptr<FakeWindow> window;
    };

    void expectAllTaken()
    {
        EXPECT_EQ(w().messages.shown, std::vector<std::string>{});
        EXPECT_EQ(w().errors.shown, std::vector<std::string>{});
        EXPECT_TRUE(w().dialog.answers.empty()) << "a dialog answer was never asked for";
        EXPECT_EQ(w().dialog.unanswered, 0) << "a dialog ran that the test gave no answer";
    }

    std::unique_ptr<Session> session_;
};

// SPDX-License-Identifier: MIT
#include "SavegameFile.h"

#include "SaveFlags.h"
#include "SaveStamp.h"

#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

// Copies a mapped file into the image with the one pass of the record scan, so that its bytes are
// read from memory once; a file handed over in more than one piece is copied as it is, and scanned
// for later.
class RecordFindingCopier final : public ImageCopier {
public:
    explicit RecordFindingCopier(std::vector<RecordHit>& records)
        : records_(records)
    {
    }

    void Copy(uint8_t* to, const uint8_t* from, size_t count, int64_t offset) override
    {
        whole_ = offset == 0 && count <= size_t{SaveBufCapacity};
        if (whole_)
            CopyFindingRecords(to, from, static_cast<int32_t>(count), records_);
        else
            std::memcpy(to, from, count);
    }

    // Whether the records found are all the loaded file's.
    [[nodiscard]] bool foundAll() const { return copiedAll && whole_; }

private:
    std::vector<RecordHit>& records_;
    bool whole_ = false;
};

} // namespace

LoadResult LoadSavegame(SaveDocument& document, const std::filesystem::path& fileName)
{
    if (IsProtectedFile(fileName))
        return LoadResult::Protected;
    // Found into a list of their own first: a failed load leaves the document's as they were.
    std::vector<RecordHit> records;
    RecordFindingCopier copier(records);
    document.LoadedIdentity = ReadImage(document.Image, fileName, OpenFile::Access::ReadWrite, &copier);
    document.LoadedFile = fileName;
    document.LoadedRecords = std::move(records);
    document.LoadedRecordsGeneration.reset();
    if (copier.foundAll())
        document.LoadedRecordsGeneration = document.Image.Generation();
    return LoadResult::Loaded;
}

void SaveSavegame(SaveDocument& document)
{
    if (document.LoadedFile.empty())
        throw std::logic_error("no savegame is loaded");
    StampForSave(document.Image, {document.CurTurn, document.CurYear});
    // Refused when the file is no longer the one loaded; after the save ours is the one to compare.
    WriteImage(document.Image, document.LoadedFile, document.LoadedIdentity);
}

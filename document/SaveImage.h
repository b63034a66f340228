// SPDX-License-Identifier: MIT
#pragma once

#include "FileSystem.h"
#include "Offset.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>

class LockWaitNotice;
struct FlagTest;

// The image holds at most this many bytes; larger files are refused.
inline constexpr int32_t SaveBufCapacity = 10485760;

// Raised by a field access that would touch bytes below offset 0 or past the image's capacity.
class FieldOutsideImage : public std::out_of_range {
public:
    FieldOutsideImage(int64_t offset, int width);
};

// The bytes of the open savegame, unparsed. Bytes from SaveSize up to the capacity keep whatever
// an earlier, longer file left there; they are never written to a file.
//
// The image lives in one of two buffers of the full capacity, both made (zeroed) with the image and
// kept for its whole life. A load reads into the other one and swaps only when the whole file has
// arrived, so a failed read leaves the open document whole without copying 10 MiB on every load.
struct SaveImage {
    using Bytes = std::array<uint8_t, SaveBufCapacity>;

    SaveImage();
    ~SaveImage();
    SaveImage(const SaveImage& other);  // copies the whole image, tail included
    SaveImage& operator=(const SaveImage&) = delete;

    // The image, SaveBufCapacity bytes, for reading. Only ReadImage (ImageTransfer.h) and the field
    // operations below write it.
    std::span<const uint8_t> SaveBuf;
    int32_t SaveSize = 0;  // bytes the last successful load read

    // True when the `width` bytes from `offset` lie inside the capacity / inside the loaded bytes.
    // Computed in 64 bits so that offsets near the 32-bit limits cannot wrap.
    static bool InImage(int64_t offset, int64_t width);
    bool InFile(int64_t offset, int64_t width) const;

    // Makes the spare buffer, the one the next load reads into, resident as far as a load of
    // `bytes` bytes reaches (all of it by default), so that such a load takes no page faults;
    // changes no byte of the image, nor any that a later load keeps. For idle time: it costs the
    // faults that load would take (a few milliseconds at most).
    void PrepareSpare(int64_t bytes = SaveBufCapacity);
    // The same a piece of at most PrepareStepBytes a call, for a window that takes the user's keys
    // and clicks between the pieces: true while more is left. What a load or an earlier call made
    // resident is not done again.
    bool PrepareSpareStep(int64_t bytes);
    static constexpr int64_t PrepareStepBytes = int64_t{1} << 20;

    // How far the next load likely reaches: a later savegame of the same game, a little longer than
    // this one. Memory in proportion to the file: a small savegame leaves the spare mostly untouched.
    int64_t LikelyNextLoad() const;

    // The hash (FileHash.h) of the SaveSize bytes the last load read. A load leaves it undone, since
    // only a save compares with it; it is taken from the image on the first call, or before the first
    // field write changes those bytes, whichever comes first, and kept.
    uint64_t LoadedHash();
    // True from a load until LoadedHash has been taken: a save, or idle time, has that work to do.
    [[nodiscard]] bool LoadedHashPending() const { return hashPending_; }

    // Little-endian two's-complement fields. Each throws FieldOutsideImage when the field does not
    // lie wholly inside the capacity; it does not compare with SaveSize.
    int32_t ByteToLong(Offset offset) const;  // signed 32 bits
    uint16_t ByteToInt(Offset offset) const;  // 0..65535; callers take it as signed 16 bits
    void LongToByte(Offset offset, int32_t value);
    void IntToByte(Offset offset, int16_t value);
    uint8_t ByteAt(Offset offset) const;
    void SetByteAt(Offset offset, uint8_t value);

private:
    friend std::optional<FileIdentity> ReadImageUnlessFlagged(SaveImage& image, const std::filesystem::path& fileName,
                                                              FlagTest refuseIf, OpenFile::Access access,
                                                              LockWaitNotice* notice);
    friend void ReadImageBytes(SaveImage& image, std::span<const uint8_t> bytes);
    friend void WriteImage(SaveImage& image, const std::filesystem::path& fileName,
                           std::optional<FileIdentity>& identity, LockWaitNotice* notice,
                           const std::function<void(std::span<const uint8_t>)>& keep);
    std::span<uint8_t> spare() { return *buffers_[1 - current_]; }
    // Makes the spare buffer, whose first `got` bytes a load has just filled, the image.
    void takeSpare(int64_t got);
    // Leaves the image as it is after a load filled the spare's first `filled` bytes and then
    // refused them: a later load carries the image's bytes over those, as it does below written_.
    void dropSpare(int64_t filled);
    void noteWrite(int64_t end)
    {
        if (hashPending_)
            LoadedHash();  // before the loaded bytes change
        written_ = std::max<int64_t>(written_, end);
    }
    uint8_t* writable(Offset offset) { return buffers_[current_]->data() + offset; }

    Bytes* buffers_[2];
    int current_ = 0;
    // Of each buffer, how many bytes from its start a read into it or PrepareSpareStep has made
    // resident (under Wine, only a read makes a later read into them fast).
    int64_t ready_[2] = {0, 0};
    // One past the last byte that a load or a field write has ever set: beyond it both buffers are
    // zero, so a shorter load need carry over only the bytes below it.
    int64_t written_ = 0;
    bool hashPending_ = false;  // LoadedHash not yet taken from the bytes of the last load
    uint64_t loadedHash_ = 0;
};

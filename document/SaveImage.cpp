// SPDX-License-Identifier: MIT
#include "SaveImage.h"

#include "FileHash.h"
#include "ImageBuffers.h"

#include <cstring>
#include <string>

namespace {

std::string describeField(int64_t offset, int width)
{
    return "Field of " + std::to_string(width) + " bytes at offset " + std::to_string(offset)
           + " lies outside the savegame image";
}

}  // namespace

SaveImage::SaveImage()
{
    // Both buffers are made now and kept until destruction; a load only swaps which one is the
    // image.
    for (Bytes*& buffer : buffers_)
        buffer = static_cast<Bytes*>(ImageBuffers::Allocate());
    // SaveBuf always views the current buffer; takeSpare moves it to the other.
    SaveBuf = std::span<uint8_t>(*buffers_[current_]);
}

SaveImage::SaveImage(const SaveImage& other) : SaveImage()
{
    // All SaveBufCapacity bytes are copied, not just SaveSize, so the tail matches too.
    std::memcpy(writable(0), other.SaveBuf.data(), SaveBuf.size());
    SaveSize = other.SaveSize;
    written_ = SaveBufCapacity;  // the copy's bytes are all set, whatever they are
    // The hash state is copied with the bytes, so a pending hash is still taken from the same
    // bytes.
    hashPending_ = other.hashPending_;
    loadedHash_ = other.loadedHash_;
}

void SaveImage::takeSpare(int64_t got)
{
    const std::span<uint8_t> staging = spare();
    // The bytes past the new file keep what the image held there.
    if (written_ > got)
        std::memcpy(staging.data() + got, SaveBuf.data() + got, static_cast<size_t>(written_ - got));
    // The read just touched the spare's first `got` bytes, so they count as resident.
    ready_[1 - current_] = std::max(ready_[1 - current_], got);
    current_ = 1 - current_;
    SaveBuf = staging;
    SaveSize = static_cast<int32_t>(got);
    written_ = std::max(written_, got);
    hashPending_ = true;
}

void SaveImage::dropSpare(int64_t filled)
{
    // Raising written_ makes a later takeSpare copy the image's bytes over what this refused load
    // left in the spare.
    ready_[1 - current_] = std::max(ready_[1 - current_], filled);
    written_ = std::max(written_, filled);
}

void SaveImage::PrepareSpare(int64_t bytes)
{
    // Runs the steps back to back until the spare is resident as far as asked.
    while (PrepareSpareStep(bytes)) {}
}

bool SaveImage::PrepareSpareStep(int64_t bytes)
{
    const int spare = 1 - current_;
    // A negative size asks for nothing; anything past the capacity asks for all of it.
    const int64_t target = std::clamp<int64_t>(bytes, 0, SaveBufCapacity);
    int64_t& ready = ready_[spare];
    if (ready >= target)
        return false;
    // Example: nothing resident and 2.5 MiB asked take three calls, reaching 1, 2 and 2.5 MiB and
    // returning true, true, false.
    const int64_t to = std::min(target, ready + PrepareStepBytes);
    ImageBuffers::Prefault(buffers_[spare], static_cast<size_t>(ready), static_cast<size_t>(to));
    ready = to;
    return to < target;
}

int64_t SaveImage::LikelyNextLoad() const
{
    // A quarter more than this file and 64 KiB, and at least what a load copies over from the
    // image's tail: games grow from save to save.
    constexpr int64_t Margin = 64 * 1024;
    // Example: SaveSize 400000 gives 400000 + 100000 + 65536 = 565536, unless written_ is larger;
    // never past the capacity.
    return std::min<int64_t>(SaveBufCapacity, std::max<int64_t>(written_, SaveSize + SaveSize / 4 + Margin));
}

uint64_t SaveImage::LoadedHash()
{
    if (hashPending_) {
        // Taken once per load; later calls return the kept value.
        loadedHash_ = HashOf(SaveBuf.first(static_cast<size_t>(SaveSize)));
        hashPending_ = false;
    }
    return loadedHash_;
}

SaveImage::~SaveImage()
{
    for (Bytes* buffer : buffers_)
        ImageBuffers::Release(buffer);
}

FieldOutsideImage::FieldOutsideImage(int64_t offset, int width) : std::out_of_range(describeField(offset, width))
{
}

bool SaveImage::InImage(int64_t offset, int64_t width)
{
    // In 64 bits, so an offset near INT32_MAX plus a width cannot wrap below the capacity.
    return offset >= 0 && width >= 0 && offset + width <= SaveBufCapacity;
}

bool SaveImage::InFile(int64_t offset, int64_t width) const
{
    return offset >= 0 && width >= 0 && offset + width <= SaveSize;
}

int32_t SaveImage::ByteToLong(Offset offset) const
{
    if (!InImage(offset, 4))
        throw FieldOutsideImage(offset, 4);
    const uint8_t* b = &SaveBuf[static_cast<size_t>(offset)];
    // Little-endian: bytes 01 00 00 80 give 0x80000001, which is -2147483647 as signed.
    const uint32_t value = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return static_cast<int32_t>(value);
}

uint16_t SaveImage::ByteToInt(Offset offset) const
{
    if (!InImage(offset, 2))
        throw FieldOutsideImage(offset, 2);
    const uint8_t* b = &SaveBuf[static_cast<size_t>(offset)];
    return static_cast<uint16_t>(b[0] | b[1] << 8);
}

void SaveImage::LongToByte(Offset offset, int32_t value)
{
    if (!InImage(offset, 4))
        throw FieldOutsideImage(offset, 4);
    // Called before any byte changes, so a pending hash is taken from the loaded bytes and
    // written_ covers this field.
    noteWrite(int64_t{offset} + 4);
    const auto bits = static_cast<uint32_t>(value);
    uint8_t* b = writable(offset);
    b[0] = static_cast<uint8_t>(bits);
    b[1] = static_cast<uint8_t>(bits >> 8);
    b[2] = static_cast<uint8_t>(bits >> 16);
    b[3] = static_cast<uint8_t>(bits >> 24);
}

void SaveImage::IntToByte(Offset offset, int16_t value)
{
    if (!InImage(offset, 2))
        throw FieldOutsideImage(offset, 2);
    noteWrite(int64_t{offset} + 2);
    const auto bits = static_cast<uint16_t>(value);
    uint8_t* b = writable(offset);
    b[0] = static_cast<uint8_t>(bits);
    b[1] = static_cast<uint8_t>(bits >> 8);
}

uint8_t SaveImage::ByteAt(Offset offset) const
{
    if (!InImage(offset, 1))
        throw FieldOutsideImage(offset, 1);
    return SaveBuf[static_cast<size_t>(offset)];
}

void SaveImage::SetByteAt(Offset offset, uint8_t value)
{
    if (!InImage(offset, 1))
        throw FieldOutsideImage(offset, 1);
    noteWrite(int64_t{offset} + 1);
    *writable(offset) = value;
}

#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

// A byte position in the savegame image, 0 being the first byte of the file.
using Offset = int32_t;

// The image holds at most this many bytes; larger files are refused.
inline constexpr int32_t SaveBufCapacity = 10485760;

// Raised by a field access that would touch bytes below offset 0 or past the image's capacity.
class FieldOutsideImage : public std::out_of_range {
public:
    FieldOutsideImage(int64_t offset, int width);
};

// Raised by a whole-file transfer that fails; the message names the file and the system's reason.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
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

    // The image, SaveBufCapacity bytes, for reading. Only ReadImage and the field operations below
    // write it.
    std::span<const uint8_t> SaveBuf;
    int32_t SaveSize = 0;        // bytes the last successful load read

    // True when the `width` bytes from `offset` lie inside the capacity / inside the loaded bytes.
    // Computed in 64 bits so that offsets near the 32-bit limits cannot wrap.
    static bool InImage(int64_t offset, int64_t width);
    bool InFile(int64_t offset, int64_t width) const;

    // Little-endian two's-complement fields. Each throws FieldOutsideImage when the field does not
    // lie wholly inside the capacity; it does not compare with SaveSize.
    int32_t ByteToLong(Offset offset) const;       // signed 32 bits
    uint16_t ByteToInt(Offset offset) const;       // 0..65535; callers take it as signed 16 bits
    void LongToByte(Offset offset, int32_t value);
    void IntToByte(Offset offset, int16_t value);
    uint8_t ByteAt(Offset offset) const;
    void SetByteAt(Offset offset, uint8_t value);

private:
    friend void ReadImage(SaveImage& image, const std::string& fileName);
    void noteWrite(int64_t end) { written_ = std::max<int64_t>(written_, end); }
    uint8_t* writable(Offset offset) { return buffers_[current_]->data() + offset; }

    Bytes* buffers_[2];
    int current_ = 0;
    // One past the last byte that a load or a field write has ever set: beyond it both buffers are
    // zero, so a shorter load need carry over only the bytes below it.
    int64_t written_ = 0;
};

// Reads the whole file into the image. The file must be writable too (it is opened for reading and
// writing), since a file the editor cannot save back is of no use to it. The bytes go to the spare
// buffer first, so a failed or short read leaves the image and SaveSize exactly as they were.
// Throws FileError naming the file and the reason; a file larger than the capacity is refused
// before anything is read.
void ReadImage(SaveImage& image, const std::string& fileName);

// Replaces the file with exactly SaveSize bytes of the image. Writes a temporary file in the same
// folder and renames it over the original only when every byte is written and flushed, so a
// failure (disk full, size limit, vanished folder) leaves the original untouched. Throws FileError.
void WriteImage(const SaveImage& image, const std::string& fileName);

// The byte at `offset` of a file, or 0 when the file is too short to hold it. Throws FileError
// when the file cannot be opened or read.
uint8_t ReadFileByte(const std::string& fileName, int64_t offset);

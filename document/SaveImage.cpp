#include "SaveImage.h"

#include "ImageBuffers.h"

#include <QFile>
#include <QSaveFile>
#include <QString>

#include <cerrno>
#include <cstring>

namespace {

std::string describeField(int64_t offset, int width)
{
    return "Field of " + std::to_string(width) + " bytes at offset " + std::to_string(offset)
        + " lies outside the savegame image";
}

QString qPath(const std::string& fileName)
{
    return QString::fromStdString(fileName);
}

[[noreturn]] void fail(const char* what, const std::string& fileName, const QString& reason)
{
    throw FileError(std::string(what) + " " + fileName + ": " + reason.toStdString());
}

// Qt reports some open failures with its own wording; the system's reason is more telling.
QString openFailure(const QFile& file)
{
    if (errno != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    return file.errorString();
}

} // namespace

SaveImage::SaveImage()
{
    for (Bytes*& buffer : buffers_)
        buffer = static_cast<Bytes*>(ImageBuffers::Allocate());
    SaveBuf = std::span<uint8_t>(*buffers_[current_]);
}

SaveImage::SaveImage(const SaveImage& other)
    : SaveImage()
{
    std::memcpy(SaveBuf.data(), other.SaveBuf.data(), SaveBuf.size());
    SaveSize = other.SaveSize;
    written_ = SaveBufCapacity;  // the copy's bytes are all set, whatever they are
}

SaveImage::~SaveImage()
{
    for (Bytes* buffer : buffers_)
        ImageBuffers::Release(buffer);
}

FieldOutsideImage::FieldOutsideImage(int64_t offset, int width)
    : std::out_of_range(describeField(offset, width))
{
}

bool SaveImage::InImage(int64_t offset, int64_t width)
{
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
    noteWrite(int64_t{offset} + 4);
    const auto bits = static_cast<uint32_t>(value);
    uint8_t* b = &SaveBuf[static_cast<size_t>(offset)];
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
    uint8_t* b = &SaveBuf[static_cast<size_t>(offset)];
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
    SaveBuf[static_cast<size_t>(offset)] = value;
}

void ReadImage(SaveImage& image, const std::string& fileName)
{
    QFile file(qPath(fileName));
    errno = 0;
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly | QIODevice::Unbuffered))
        fail("Cannot open", fileName, openFailure(file));

    const qint64 size = file.size();
    if (size > SaveBufCapacity)
        throw FileError("Cannot load " + fileName + ": the file has " + std::to_string(size)
                        + " bytes, more than the " + std::to_string(SaveBufCapacity)
                        + " bytes a savegame may have");

    SaveImage::Bytes& staging = *image.buffers_[1 - image.current_];
    qint64 got = 0;
    while (got < size) {
        const qint64 n = file.read(reinterpret_cast<char*>(staging.data()) + got, size - got);
        if (n < 0)
            fail("Cannot read", fileName, file.errorString());
        if (n == 0)
            break;
        got += n;
    }
    if (got != size)
        throw FileError("Cannot read " + fileName + ": the file ended after " + std::to_string(got)
                        + " of " + std::to_string(size) + " bytes");

    // The bytes past the new file keep what the image held there.
    if (image.written_ > got)
        std::memcpy(staging.data() + got, image.SaveBuf.data() + got, static_cast<size_t>(image.written_ - got));
    image.current_ = 1 - image.current_;
    image.SaveBuf = std::span<uint8_t>(staging);
    image.SaveSize = static_cast<int32_t>(got);
    image.noteWrite(got);
}

void WriteImage(const SaveImage& image, const std::string& fileName)
{
    QSaveFile file(qPath(fileName));
    errno = 0;
    // Unbuffered: a buffered tail reaches the disk only inside commit(), which does not see that
    // write fail (size limit, full disk) and would put the truncated file in place.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        fail("Cannot write", fileName, file.errorString());

    const qint64 size = image.SaveSize;
    qint64 written = 0;
    while (written < size) {
        const qint64 n = file.write(reinterpret_cast<const char*>(image.SaveBuf.data()) + written, size - written);
        if (n <= 0) {
            const QString reason = file.errorString();
            file.cancelWriting();
            fail("Cannot write", fileName, reason);
        }
        written += n;
    }
    if (!file.commit())
        fail("Cannot write", fileName, file.errorString());
}

uint8_t ReadFileByte(const std::string& fileName, int64_t offset)
{
    QFile file(qPath(fileName));
    errno = 0;
    if (!file.open(QIODevice::ReadOnly))
        fail("Cannot open", fileName, openFailure(file));
    if (file.size() <= offset)
        return 0;
    if (!file.seek(offset))
        fail("Cannot read", fileName, file.errorString());
    char byte = 0;
    const qint64 n = file.read(&byte, 1);
    if (n < 0)
        fail("Cannot read", fileName, file.errorString());
    return n == 1 ? static_cast<uint8_t>(byte) : 0;
}

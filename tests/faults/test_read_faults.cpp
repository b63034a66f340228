// SPDX-License-Identifier: MIT
// A load whose read fails, or finds the file cut short, leaves the open savegame as it was: its
// bytes, its size, and nothing of the failed file's anywhere in the image, not even past the end of
// the next, shorter load.
#include "FailingCalls.h"

#include "ImageBytes.h"
#include "ImageTransfer.h"
#include "SaveBuilder.h"
#include "ScratchDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

std::filesystem::path written(const ScratchDir& dir, const char* name, const Bytes& bytes)
{
    const std::filesystem::path file = dir.filePath(name);
    WriteFileBytes(file, bytes);
    return file;
}

Bytes bytesAt(const SaveImage& image, size_t offset, size_t width)
{
    const auto* first = image.SaveBuf.data() + offset;
    return Bytes(first, first + width);
}

struct ReadFault {
    const char* name;
    int error;  // 0: the file ends half-way
    std::string message;
};

TEST(ReadFaults, AFailedReadLeavesTheImageAsItWas)
{
    const Bytes earlier = CountingBytes(3000, 9);
    const Bytes failing = CountingBytes(8000, 2);  // half of it reaches past the earlier file's end
    const Bytes shorter = CountingBytes(1000, 4);
    const ReadFault faults[] = {
        {"an input/output error", EIO, std::strerror(EIO)},
        {"the file cut short", 0, "the file ended after 4000 of 8000 bytes"},
    };
    for (const ReadFault& fault : faults) {
        SCOPED_TRACE(fault.name);
        ScratchDir dir;
        auto image = std::make_unique<SaveImage>();
        ReadImage(*image, written(dir, "earlier.sav", earlier));
        const std::filesystem::path failingFile = written(dir, "failing.sav", failing);

        FailNextCalls(FailingCall::Read, dir.path().string(), 1, fault.error);
        try {
            ReadImage(*image, failingFile);
            ADD_FAILURE() << "the read did not fail";
        } catch (const FileError& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot read " + failingFile.string() + ": " + fault.message);
        }
        EXPECT_EQ(FailedCalls(), 1);
        StopFailingCalls();
        EXPECT_EQ(image->SaveSize, int32_t(earlier.size()));
        EXPECT_EQ(bytesAt(*image, 0, earlier.size()), earlier);

        ReadImage(*image, written(dir, "shorter.sav", shorter));
        EXPECT_EQ(bytesAt(*image, 0, 1000), shorter);
        EXPECT_EQ(bytesAt(*image, 1000, 2000), Bytes(earlier.begin() + 1000, earlier.end()));
        EXPECT_EQ(bytesAt(*image, 3000, 5000), Bytes(5000, 0)) << "the failed file's bytes showed";
    }
}

}  // namespace

// SPDX-License-Identifier: MIT
#include "FileSystem.h"

// Other, and any value outside the listed kinds, falls through to "a special file". Every kind
// except Missing carries an article, so the text follows "is".
std::string DescribeKind(FileKind kind)
{
    switch (kind) {
    case FileKind::Missing:
        return "missing";
    case FileKind::Regular:
        return "a regular file";
    case FileKind::Directory:
        return "a folder";
    case FileKind::Fifo:
        return "a FIFO";
    case FileKind::Device:
        return "a device";
    case FileKind::Socket:
        return "a socket";
    case FileKind::Other:
        break;
    }
    return "a special file";
}

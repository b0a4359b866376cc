#pragma once
// ZIP on-disk records: signatures, sizes and field offsets. Every field is read through
// the little-endian loads of the common layer. A record is checked against the bytes
// actually present before any field of it is trusted.
#include <cstddef>
#include <cstdint>

#include "common/byte_order.h"

namespace zip {

constexpr uint32_t kEndSignature = 0x06054B50;
constexpr uint32_t kCentralSignature = 0x02014B50;
constexpr uint32_t kLocalSignature = 0x04034B50;
constexpr uint32_t kSpanningMarker = 0x08074B50;

// End-of-central-directory record.
constexpr size_t kEndSize = 22;
constexpr size_t kEndDisk = 4;
constexpr size_t kEndDirectoryDisk = 6;
constexpr size_t kEndEntriesHere = 8;
constexpr size_t kEndEntriesTotal = 10;
constexpr size_t kEndDirectorySize = 12;
constexpr size_t kEndDirectoryOffset = 16;
constexpr size_t kEndCommentLength = 20;

// Zip64 end-of-central-directory record (its fixed part) and its locator, which stands
// right before the traditional end record.
constexpr uint32_t kZip64EndSignature = 0x06064B50;
constexpr uint32_t kZip64LocatorSignature = 0x07064B50;
constexpr size_t kZip64EndSize = 56;
constexpr size_t kZip64EndDisk = 16;
constexpr size_t kZip64EndDirectoryDisk = 20;
constexpr size_t kZip64EndEntriesTotal = 32;
constexpr size_t kZip64EndDirectorySize = 40;
constexpr size_t kZip64EndDirectoryOffset = 48;
constexpr size_t kZip64LocatorSize = 20;
constexpr size_t kZip64LocatorEndOffset = 8;
// The Zip64 extended-information extra field: the 64-bit forms of the header fields
// stored as all ones, in the order uncompressed size, compressed size, local offset.
constexpr uint16_t kZip64ExtraTag = 0x0001;
constexpr uint32_t kZip64Marker32 = 0xFFFFFFFFu;
constexpr uint16_t kZip64Marker16 = 0xFFFF;

// Central file header.
constexpr size_t kCentralSize = 46;
constexpr size_t kCentralVersionMadeBy = 4;
constexpr size_t kCentralVersionNeeded = 6;
constexpr size_t kCentralFlags = 8;
constexpr size_t kCentralMethod = 10;
constexpr size_t kCentralTime = 12;
constexpr size_t kCentralDate = 14;
constexpr size_t kCentralCrc = 16;
constexpr size_t kCentralCompressedSize = 20;
constexpr size_t kCentralUncompressedSize = 24;
constexpr size_t kCentralNameLength = 28;
constexpr size_t kCentralExtraLength = 30;
constexpr size_t kCentralCommentLength = 32;
constexpr size_t kCentralDiskStart = 34;
constexpr size_t kCentralInternalAttributes = 36;
constexpr size_t kCentralExternalAttributes = 38;
constexpr size_t kCentralLocalOffset = 42;

// Local file header.
constexpr size_t kLocalSize = 30;
constexpr size_t kLocalFlags = 6;
constexpr size_t kLocalCrc = 14;
constexpr size_t kLocalNameLength = 26;
constexpr size_t kLocalExtraLength = 28;

// General-purpose flag bits.
constexpr uint16_t kFlagEncrypted = 0x0001;
constexpr uint16_t kFlagDataDescriptor = 0x0008;
constexpr uint16_t kFlagUtf8Name = 0x0800;

// The largest block of directory bytes read at once (0xFF58).
constexpr uint32_t kDirectoryBlockMax = 65368;

// The loads and stores of the common layer, under the names the record code uses.
using ::load_le16;
using ::load_le32;
using ::load_le64;
using ::store_le16;
using ::store_le32;
using ::store_le64;

}  // namespace zip

/*
 * Builds the codec's archive errors. Each kind maps to one English format text and to the facts
 * that fill it. The constructor formats the message from both and keeps the kind and facts, so
 * EnglishFormat and Args can give the text again for translation. Each RaiseArchive overload fills
 * only the fact its signature carries and throws. A kind whose text has no placeholder for that
 * fact gets a message without it.
 */
#include "installer/archive/ArchiveErrors.h"

namespace installer {

namespace {

// The switch names every enumerator. The return after it handles a value outside the enumeration,
// which gets the corrupt-archive text.
const char* FormatOf(ArchiveErrorKind kind) {
    namespace text = archive_text;
    using K = ArchiveErrorKind;
    switch (kind) {
        case K::InvalidIndex: return text::kInvalidIndex;
        case K::InvalidHeader: return text::kInvalidHeader;
        case K::NoStats: return text::kNoStats;
        case K::CannotOpenArchive: return text::kCannotOpenArchive;
        case K::CannotReadCount: return text::kCannotReadCount;
        case K::Corrupt: return text::kCorrupt;
        case K::CannotOpenFile: return text::kCannotOpenFile;
        case K::CannotWriteHeaders: return text::kCannotWriteHeaders;
        case K::CannotCreate: return text::kCannotCreate;
        case K::Aborted: return text::kAborted;
        case K::DiskFull: return text::kDiskFull;
        case K::NotFound: return text::kNotFound;
        case K::CompareFailed: return text::kCompareFailed;
        case K::SizeMismatch: return text::kSizeMismatch;
        case K::CannotSetDate: return text::kCannotSetDate;
        case K::WrongDisk: return text::kWrongDisk;
        case K::NoNewDiskHandler: return text::kNoNewDiskHandler;
        case K::TooLittleSpace: return text::kTooLittleSpace;
        case K::NameNotStorable: return text::kNameNotStorable;
        case K::FileTooLarge: return text::kFileTooLarge;
        case K::ArchiveTooLarge: return text::kArchiveTooLarge;
        case K::TooManyDisks: return text::kTooManyDisks;
        case K::BadMemberName: return text::kBadMemberName;
        case K::NameTaken: return text::kNameTaken;
        case K::DuplicateMember: return text::kDuplicateMember;
    }
    return text::kCorrupt;
}

// The arguments must match the placeholders of FormatOf's text in count and order. NotFound's two
// %s take the member, then the archive. Kinds with one %d take number, and kinds with one %s take
// file. Every other kind's text has no placeholder, so the default passes none.
platform::FormatArgs ArgsOf(ArchiveErrorKind kind, const ArchiveErrorFacts& facts) {
    using K = ArchiveErrorKind;
    switch (kind) {
        case K::InvalidIndex:
        case K::NoStats:
        case K::WrongDisk: return {facts.number};
        case K::NotFound: return {facts.file, facts.archive};
        case K::CannotOpenArchive:
        case K::CannotOpenFile:
        case K::CannotCreate:
        case K::SizeMismatch:
        case K::NameNotStorable:
        case K::FileTooLarge:
        case K::ArchiveTooLarge:
        case K::BadMemberName:
        case K::NameTaken:
        case K::DuplicateMember: return {facts.file};
        default: return {};
    }
}

}  // namespace

// The base is constructed before the members, so ArgsOf reads facts for the message before facts
// is moved into facts_.
ArchiveError::ArchiveError(ArchiveErrorKind kind, ArchiveErrorFacts facts)
    : ETmslCompress(platform::Format(FormatOf(kind), ArgsOf(kind, facts))), kind_(kind), facts_(std::move(facts)) {}

const char* ArchiveError::EnglishFormat() const { return FormatOf(kind_); }

platform::FormatArgs ArchiveError::Args() const { return ArgsOf(kind_, facts_); }

void RaiseArchive(ArchiveErrorKind kind) { throw ArchiveError(kind, ArchiveErrorFacts()); }

void RaiseArchive(ArchiveErrorKind kind, const std::string& file) {
    ArchiveErrorFacts facts;
    facts.file = file;
    throw ArchiveError(kind, std::move(facts));
}

void RaiseArchive(ArchiveErrorKind kind, std::int64_t number) {
    ArchiveErrorFacts facts;
    facts.number = number;
    throw ArchiveError(kind, std::move(facts));
}

void RaiseArchive(ArchiveErrorKind kind, const std::string& member, const std::string& archive) {
    ArchiveErrorFacts facts;
    facts.file = member;
    facts.archive = archive;
    throw ArchiveError(kind, std::move(facts));
}

}  // namespace installer

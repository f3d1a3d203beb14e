// Binary and text files, the single text file, files and folders, file names, searches and
// the included files, over the path mapper.
#include "system/Function_File.h"

#include "data/Game_Data.h"
#include "data/Game_Path.h"
#include "platform/Support_File.h"
#include "script/Code_Error.h"
#include "script/Function_Args.h"
#include "system/DataNew_Main.h"
#include "system/File_Text.h"
#include "system/System_State.h"
#include "world/Run_Global.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace quarrow {

// Closes whatever scripts left open when the file state goes away: a binary slot holds a
// descriptor or -1 when free, and a text slot holds a stream or null.
RFileState::~RFileState() {
    for (int fd : binary)
        if (fd >= 0) ::close(fd);
    for (RTextSlot& t : text)
        if (t.file) std::fclose(t.file);
}

namespace {

using platform::EPathUse;

// All file slots and the running search live in the system state, so they persist between script
// calls.
RFileState& Files() {
    return System().files;
}

bool Secure() {
    return World().secureMode;
}

void Error(const std::string& message) {
    ReportRuntimeError(message, false);
}

// Copies argument i as text; used for file names and for the strings that get written.
std::string Name(const RValue* a, int i) {
    return std::string(a[i].Str());
}

// The host path of a script's file name; `existing` finds a file again with other letter case.
std::optional<std::string> Host(const std::string& name, bool existing = true) {
    // existing gives EPathUse::Reading, otherwise EPathUse::Any; the answer is empty when the name
    // cannot be mapped, and callers test for that before touching the host.
    return GameHostPath(name, existing ? EPathUse::Reading : EPathUse::Any);
}

// False for an empty path, a failed stat, or anything but a regular file; stat follows symbolic
// links, so a link to a file counts.
bool IsFile(const std::optional<std::string>& path) {
    struct stat st;
    return path && ::stat(path->c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsFolder(const std::optional<std::string>& path) {
    struct stat st;
    return path && ::stat(path->c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// ---- binary files ----

int BinaryHandle(const RValue* a) {
    // Script handles run from 1 to kFileSlots; the answer is the host descriptor, or -1 for a
    // handle out of range or a closed slot, so callers need only test for a negative value.
    const int32_t h = ArgInt(a, 0);
    return (h >= 1 && h <= kFileSlots && Files().binary[size_t(h)] >= 0) ? Files().binary[size_t(h)]
                                                                         : -1;
}

void F_file_bin_open(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    r.SetReal(-1);
    const std::string name = Name(a, 0);
    const int32_t mode = ArgInt(a, 1);
    RFileState& f = Files();
    // Takes the lowest free slot, starting at 1, so a closed handle is handed out again: with
    // slots 1 and 3 in use the new file gets 2.
    int slot = 1;
    while (slot <= kFileSlots && f.binary[size_t(slot)] >= 0) ++slot;
    if (slot > kFileSlots) {
        Error("Cannot open another file (maximum exceeded).");
        return;
    }
    const std::optional<std::string> path = Host(name);
    // A missing file is created whatever the mode: in secure mode that is a write like any.
    if (Secure() && platform::HasFolderPart(name) && (mode != 0 || !IsFile(path))) {
        Error("In secure mode you cannot write file " + name);
        return;
    }
    int fd = -1;
    if (path) {
        // Mode 0 reads, 1 writes, and any other value reads and writes; none of these truncates or
        // creates.
        const int access = mode == 0 ? O_RDONLY : mode == 1 ? O_WRONLY : O_RDWR;
        fd = ::open(path->c_str(), access | O_CLOEXEC);
        // When only the file is missing, it is created empty with O_EXCL, so an existing file is
        // never clobbered here, and then opened again with the asked access; even a read-only open
        // leaves a new empty file behind.
        if (fd < 0 && errno == ENOENT) {
            const int made = ::open(path->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (made >= 0) {
                ::close(made);
                fd = ::open(path->c_str(), access | O_CLOEXEC);
            }
        }
    }
    if (fd < 0) {
        Error("Error opening binary file.");
        return;
    }
    // The handle given back is the slot number, not the descriptor.
    f.binary[size_t(slot)] = fd;
    r.SetReal(slot);
}

void F_file_bin_rewrite(CInstance*, CInstance*, int, RValue&, RValue* a) {
    const int fd = BinaryHandle(a);
    if (fd < 0) {
        Error("Trying to rewrite unopened file.");
        return;
    }
    // Truncating alone would leave the offset past the end, so the next write would leave a gap;
    // the offset is reset to 0 as well.
    if (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0) Error("Error rewriting file.");
}

void F_file_bin_close(CInstance*, CInstance*, int, RValue&, RValue* a) {
    const int fd = BinaryHandle(a);
    if (fd < 0) {
        Error("Trying to close unopened file.");
        return;
    }
    // The slot is freed before close, so even when close fails the handle stops being valid and no
    // later call touches the descriptor.
    Files().binary[size_t(ArgInt(a, 0))] = -1;
    if (::close(fd) != 0) Error("Error closing file.");
}

void F_file_bin_size(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    const int fd = BinaryHandle(a);
    if (fd < 0) {
        Error("File is not opened.");
        return;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        Error("Error retrieving file size.");
        return;
    }
    r.SetReal(double(st.st_size));
}

void F_file_bin_position(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    const int fd = BinaryHandle(a);
    if (fd < 0) {
        Error("File is not opened.");
        return;
    }
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    if (at < 0) {
        Error("Error retrieving file size.");
        return;
    }
    r.SetReal(double(at));
}

void F_file_bin_seek(CInstance*, CInstance*, int, RValue&, RValue* a) {
    const int fd = BinaryHandle(a);
    if (fd < 0) {
        Error("File is not opened.");
        return;
    }
    // The position is a real rounded to a whole byte offset; a negative one is reported without
    // moving the file.
    const int64_t to = RoundToInt64(a[1].Real());
    if (to < 0 || ::lseek(fd, off_t(to), SEEK_SET) < 0) Error("Error seeking.");
}

void F_file_bin_read_byte(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    const int fd = BinaryHandle(a);
    if (fd < 0) {
        Error("File is not opened.");
        return;
    }
    unsigned char byte = 0;
    // At the end of the file read gives 0 bytes, which is reported like a failed read and leaves r
    // unchanged.
    if (::read(fd, &byte, 1) != 1) {
        Error("Error reading byte.");
        return;
    }
    r.SetReal(byte);
}

void F_file_bin_write_byte(CInstance*, CInstance*, int, RValue&, RValue* a) {
    const int fd = BinaryHandle(a);
    if (fd < 0) {
        Error("File is not opened.");
        return;
    }
    // Only the low 8 bits are kept: 257 writes 1 and -1 wraps to 255.
    const auto byte = static_cast<unsigned char>(uint64_t(RoundToInt64(a[1].Real())) & 0xFF);
    if (::write(fd, &byte, 1) != 1) Error("Error writing byte.");
}

// ---- text files ----

std::FILE* OpenText(const std::optional<std::string>& path, const char* mode) {
    // b keeps bytes unchanged and e, a glibc extension, sets close-on-exec as O_CLOEXEC does for
    // binary files; an empty path gives null, which callers report as an open failure.
    return path ? std::fopen(path->c_str(), mode) : nullptr;
}

int FreeTextSlot() {
    // Numbered text files use slots 1 to kFileSlots; slot 0 belongs to the single file and is
    // never handed out here. -1 when all are open.
    for (int i = 1; i <= kFileSlots; ++i)
        if (Files().text[size_t(i)].mode == ETextMode::Closed) return i;
    return -1;
}

// A slot counts only when open in exactly the wanted mode, so writing to a file opened for reading
// fails like writing to a closed one.
RTextSlot* TextSlot(int32_t h, ETextMode mode) {
    if (h < 0 || h > kFileSlots) return nullptr;
    RTextSlot& s = Files().text[size_t(h)];
    return s.mode == mode ? &s : nullptr;
}

void CloseSlot(RTextSlot& s) {
    // The slot is marked closed even when fclose fails, since the stream cannot be used after
    // fclose either way.
    const bool ok = !s.file || std::fclose(s.file) == 0;
    s.file = nullptr;
    s.mode = ETextMode::Closed;
    if (!ok) Error("Error closing file.");
}

// Reads one character and pushes it back, so the position is unchanged; a read error also answers
// EOF.
int Peek(std::FILE* f) {
    const int c = std::getc(f);
    if (c != EOF) std::ungetc(c, f);
    return c;
}

bool AtEof(std::FILE* f) {
    return Peek(f) == EOF;
}

// At a line end: LF, CR LF, or the end of the file. A lone CR is text.
bool AtEoln(std::FILE* f) {
    const int c = std::getc(f);
    if (c == EOF) return true;
    // The LF is pushed back unread, so eoln stays true until readln consumes it.
    if (c == '\n') {
        std::ungetc(c, f);
        return true;
    }
    if (c != '\r') {
        std::ungetc(c, f);
        return false;
    }
    // For a CR the answer rests on the next character: "\r\n" is a line end and "\rx" is not, and
    // both leave the CR unread.
    const int d = Peek(f);
    // ungetc holds one character back: the CR goes back by a seek instead.
    std::fseek(f, -1, SEEK_CUR);
    return d == '\n';
}

// The next character of the line, or -1 at its end.
int NextInLine(std::FILE* f) {
    // Reading through this never consumes a line end, so a value stops at it and the end stays for
    // readln.
    if (AtEoln(f)) return -1;
    return std::getc(f);
}

std::string ReadLineRest(std::FILE* f) {
    std::string out;
    // For "ab\r\ncd" this gives "ab" and leaves the position at the CR.
    for (int c; (c = NextInLine(f)) >= 0;) out += char(c);
    return out;
}

// Moves past the rest of the line and its end: in "ab\r\ncd" the position ends at c.
void SkipLine(std::FILE* f) {
    while (NextInLine(f) >= 0) {
    }
    // NextInLine stopped before an LF, before a CR that precedes an LF, or at the end; one getc
    // takes the LF or CR, a second takes the LF after a CR.
    int c = std::getc(f);
    if (c == '\r') c = std::getc(f);
    static_cast<void>(c);
}

bool WriteText(RTextSlot& s, const std::string& text) {
    // Each write is flushed, so the text reaches the file at once.
    return std::fwrite(text.data(), 1, text.size(), s.file) == text.size() &&
           std::fflush(s.file) == 0;
}

// Opens a text file into `slot` for reading or writing; answers false after its message.
bool OpenTextInto(RTextSlot& s, const std::string& name, ETextMode mode, bool append) {
    if (mode == ETextMode::Read) {
        const std::optional<std::string> path = Host(name);
        if (!IsFile(path)) return false; // a missing file is no error
        s.file = OpenText(path, "rbe");
        if (!s.file) {
            Error("Error opening file for reading.");
            return false;
        }
    } else {
        // In secure mode writing or appending to a name with a folder part is refused before
        // anything is opened.
        if (Secure() && platform::HasFolderPart(name)) {
            Error((append ? "In secure mode you cannot append to file "
                          : "In secure mode you cannot write file ") +
                  name);
            return false;
        }
        // "wbe" truncates or creates the file; "abe" creates it if needed and puts every write at
        // the end.
        s.file = OpenText(Host(name), append ? "abe" : "wbe");
        if (!s.file) {
            Error(append ? "Error opening file for appending." : "Error opening file for writing.");
            return false;
        }
    }
    // The mode is set only after success, so a failed open leaves the slot closed and free.
    s.mode = mode;
    return true;
}

void OpenNumbered(RValue& r, const RValue* a, ETextMode mode, bool append) {
    // -1 stays the result for a full table, a refused open and a missing file alike; success
    // answers the slot number.
    r.SetReal(-1);
    const int slot = FreeTextSlot();
    if (slot < 0) {
        Error("Cannot open another file (maximum exceeded).");
        return;
    }
    if (OpenTextInto(Files().text[size_t(slot)], Name(a, 0), mode, append)) r.SetReal(slot);
}

void F_file_text_open_read(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    OpenNumbered(r, a, ETextMode::Read, false);
}
void F_file_text_open_write(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    OpenNumbered(r, a, ETextMode::Write, false);
}
void F_file_text_open_append(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    OpenNumbered(r, a, ETextMode::Write, true);
}

void F_file_text_close(CInstance*, CInstance*, int, RValue&, RValue* a) {
    const int32_t h = ArgInt(a, 0);
    // Handle 0 is out of range here, so the single file cannot be closed through this; an in-range
    // handle that is already closed is ignored quietly.
    if (h < 1 || h > kFileSlots) {
        Error("Trying to close unexisting text file.");
        return;
    }
    RTextSlot& s = Files().text[size_t(h)];
    if (s.mode != ETextMode::Closed) CloseSlot(s);
}

// The reading functions, for a numbered file (h >= 1) or the single file (slot 0).
RTextSlot* Reader(int32_t h, const char* message) {
    // Handle 0 reaches the single file; Numbered turns a script's 0 into -1, which fails here with
    // the message.
    RTextSlot* s = (h == 0 || (h >= 1 && h <= kFileSlots)) ? TextSlot(h, ETextMode::Read) : nullptr;
    if (!s) Error(message);
    return s;
}
RTextSlot* Writer(int32_t h) {
    RTextSlot* s = TextSlot(h, ETextMode::Write);
    if (!s) Error("File not opened for writing.");
    return s;
}

constexpr const char* kNotReadingNumbered = "File is not opened for reading.";
// The single file's readers say it the shorter way.
constexpr const char* kNotReadingSingle = "File not opened for reading.";

// Answers 1 when no character is left, 0 otherwise; r stays as it was when the file is not open
// for reading.
void Eof(RValue& r, int32_t h) {
    if (RTextSlot* s = Reader(h, kNotReadingNumbered)) r.SetReal(AtEof(s->file) ? 1 : 0);
}
void Eoln(RValue& r, int32_t h) {
    if (RTextSlot* s = Reader(h, kNotReadingNumbered)) r.SetReal(AtEoln(s->file) ? 1 : 0);
}
void ReadString(RValue& r, int32_t h, const char* notReading) {
    // The empty string is the answer whenever reading fails or the file is not open.
    r.SetString("");
    RTextSlot* s = Reader(h, notReading);
    if (!s) return;
    std::string line = ReadLineRest(s->file);
    if (std::ferror(s->file)) {
        Error("Error reading string.");
        return;
    }
    r.SetString(line);
}
void ReadReal(RValue& r, int32_t h, const char* notReading) {
    RTextSlot* s = Reader(h, notReading);
    if (!s) return;
    // Characters come one at a time through NextInLine, so the number cannot run past the line
    // end.
    const double v = ReadFileReal([f = s->file] { return NextInLine(f); });
    if (std::ferror(s->file)) {
        Error("Error reading real.");
        return;
    }
    r.SetReal(v);
}
void Readln(int32_t h, const char* notReading) {
    RTextSlot* s = Reader(h, notReading);
    if (!s) return;
    SkipLine(s->file);
    if (std::ferror(s->file)) Error("Error reading line.");
}
void Write(int32_t h, const std::string& text) {
    if (RTextSlot* s = Writer(h)) WriteText(*s, text);
}

// Handle 0 is the single file's, never a numbered one.
int32_t Numbered(const RValue* a) {
    const int32_t h = ArgInt(a, 0);
    // So file_text_* functions given 0 fail with their not-open message instead of using the
    // single file.
    return h == 0 ? -1 : h;
}

void F_file_text_eof(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    Eof(r, Numbered(a));
}
void F_file_text_eoln(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    Eoln(r, Numbered(a));
}
void F_file_text_read_string(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    ReadString(r, Numbered(a), kNotReadingNumbered);
}
void F_file_text_read_real(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    ReadReal(r, Numbered(a), kNotReadingNumbered);
}
void F_file_text_readln(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Readln(Numbered(a), kNotReadingNumbered);
}
void F_file_text_write_string(CInstance*, CInstance*, int, RValue&, RValue* a) {
    // A non-string argument writes nothing, though an unopened file is still reported by Writer.
    Write(Numbered(a), a[1].IsString() ? Name(a, 1) : std::string());
}
void F_file_text_write_real(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Write(Numbered(a), FileRealText(a[1].Real()));
}
void F_file_text_writeln(CInstance*, CInstance*, int, RValue&, RValue* a) {
    // Lines end in CR LF; the readers accept that or a lone LF.
    Write(Numbered(a), "\r\n");
}

// ---- the single text file ----

void OpenSingle(const RValue* a, ETextMode mode, bool append) {
    // Opening always closes the single file first, whatever its mode, so a failed open leaves it
    // closed; no handle is given back.
    RTextSlot& s = Files().text[0];
    if (s.mode != ETextMode::Closed) CloseSlot(s);
    OpenTextInto(s, Name(a, 0), mode, append);
}

void F_file_open_read(CInstance*, CInstance*, int, RValue&, RValue* a) {
    OpenSingle(a, ETextMode::Read, false);
}
void F_file_open_write(CInstance*, CInstance*, int, RValue&, RValue* a) {
    OpenSingle(a, ETextMode::Write, false);
}
void F_file_open_append(CInstance*, CInstance*, int, RValue&, RValue* a) {
    OpenSingle(a, ETextMode::Write, true);
}
void F_file_close(CInstance*, CInstance*, int, RValue&, RValue*) {
    // Closing a single file that is already closed is no error.
    RTextSlot& s = Files().text[0];
    if (s.mode != ETextMode::Closed) CloseSlot(s);
}
void F_file_eof(CInstance*, CInstance*, int, RValue& r, RValue*) {
    Eof(r, 0);
}
void F_file_eoln(CInstance*, CInstance*, int, RValue& r, RValue*) {
    Eoln(r, 0);
}
void F_file_read_string(CInstance*, CInstance*, int, RValue& r, RValue*) {
    ReadString(r, 0, kNotReadingSingle);
}
void F_file_read_real(CInstance*, CInstance*, int, RValue& r, RValue*) {
    ReadReal(r, 0, kNotReadingSingle);
}
void F_file_readln(CInstance*, CInstance*, int, RValue&, RValue*) {
    Readln(0, kNotReadingSingle);
}
void F_file_write_string(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Write(0, a[0].IsString() ? Name(a, 0) : std::string());
}
void F_file_write_real(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Write(0, FileRealText(a[0].Real()));
}
void F_file_writeln(CInstance*, CInstance*, int, RValue&, RValue*) {
    Write(0, "\r\n");
}

// ---- files and folders ----

void F_file_exists(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    // 1 only for a regular file; a folder gives 0.
    r.SetReal(IsFile(Host(Name(a, 0))) ? 1 : 0);
}

void F_file_delete(CInstance*, CInstance*, int, RValue&, RValue* a) {
    const std::string name = Name(a, 0);
    if (Secure() && platform::HasFolderPart(name)) {
        Error("In Secure mode you cannot delete file " + name);
        return;
    }
    const std::optional<std::string> path = Host(name);
    // Only a regular file is removed; folders and missing names are left alone, and unlink errors
    // are not reported.
    if (IsFile(path)) ::unlink(path->c_str());
}

void F_file_rename(CInstance*, CInstance*, int, RValue&, RValue* a) {
    const std::string from = Name(a, 0), to = Name(a, 1);
    if (Secure() && (platform::HasFolderPart(from) || platform::HasFolderPart(to))) {
        Error("In Secure mode you cannot rename file " + from + " into " + to);
        return;
    }
    // The target is mapped with EPathUse::Any since it need not exist yet.
    const std::optional<std::string> source = Host(from), target = Host(to, false);
    // Renaming never replaces a file that is already there.
    struct stat st;
    // lstat failing means nothing is at the target, not even a link; only then does rename run,
    // and its result is not checked.
    if (source && target && ::lstat(target->c_str(), &st) != 0)
        ::rename(source->c_str(), target->c_str());
}

void F_file_copy(CInstance*, CInstance*, int, RValue&, RValue* a) {
    const std::string from = Name(a, 0), to = Name(a, 1);
    if (Secure() && (platform::HasFolderPart(from) || platform::HasFolderPart(to))) {
        Error("In Secure mode you cannot copy file " + from + " to " + to);
        return;
    }
    const std::optional<std::string> source = Host(from), target = Host(to);
    // Nothing happens unless the source is a regular file and the target maps to a host path.
    if (!IsFile(source) || !target) return;
    std::error_code ec;
    // An existing target is overwritten; failures stay in ec and are not reported.
    fs::copy_file(*source, *target, fs::copy_options::overwrite_existing, ec);
}

void F_directory_exists(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    r.SetReal(IsFolder(Host(Name(a, 0))) ? 1 : 0);
}

void F_directory_create(CInstance*, CInstance*, int, RValue&, RValue* a) {
    const std::string name = Name(a, 0);
    if (Secure() && platform::HasFolderPart(name)) {
        Error("In Secure mode you cannot create directory " + name);
        return;
    }
    if (const std::optional<std::string> path = Host(name)) {
        std::error_code ec;
        // Missing parent folders are made as well; an existing folder or a failure is not
        // reported.
        fs::create_directories(*path, ec);
    }
}

// Attribute bits as scripts know them.
constexpr int32_t kReadOnly = 1, kHidden = 2, kSystem = 4, kVolume = 8, kFolder = 16, kArchive = 32;

// The attributes of a host entry: read-only when the user may not write it, hidden for a
// dot name, a folder, or archive for any other file. -1 when it cannot be read.
int32_t Attributes(const std::string& path, std::string_view name) {
    // A writable folder named ".cache" gives kFolder | kHidden = 18, a read-only plain file gives
    // kArchive | kReadOnly = 33; kSystem and kVolume are never set here.
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return -1;
    int32_t bits = S_ISDIR(st.st_mode) ? kFolder : kArchive;
    // access checks write permission for the real user id.
    if (::access(path.c_str(), W_OK) != 0) bits |= kReadOnly;
    // "." is a single character and ".." is excluded, so neither counts as hidden.
    if (name.size() > 1 && name[0] == '.' && name != "..") bits |= kHidden;
    return bits;
}

void F_file_attributes(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    const std::optional<std::string> path = Host(Name(a, 0));
    // Hidden is judged on the host file name, the last part of the mapped path.
    const int32_t bits = path ? Attributes(*path, fs::path(*path).filename().string()) : -1;
    // 1 when any of the asked bits is set, 0 when none is, -1 when the entry cannot be stat'ed;
    // asking for 16 on a folder gives 1.
    r.SetReal(bits < 0 ? -1 : ((bits & ArgInt(a, 1)) != 0 ? 1 : 0));
}

char Lower(char c) {
    // ASCII only and independent of the locale; other bytes compare exactly.
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// "*" and "?" over bytes, without regard to ASCII case, as the original file system matches.
bool Matches(std::string_view mask, std::string_view name) {
    // "*.*" matches every name, even one without a dot.
    if (mask == "*.*") return true;
    // star remembers the last '*' in the mask and from the name position it was tried at; on a
    // mismatch the '*' swallows one more character and matching resumes after it.
    size_t m = 0, n = 0, star = std::string_view::npos, from = 0;
    while (n < name.size()) {
        // Trace "a*c" against "abbc": a matches; '*' saves star 1 and from 1; c fails against b
        // twice, moving from to 2 then 3; c matches c; the mask is used up, so true.
        if (m < mask.size() && (mask[m] == '?' || Lower(mask[m]) == Lower(name[n]))) {
            ++m;
            ++n;
        } else if (m < mask.size() && mask[m] == '*') {
            star = m++;
            from = n;
        } else if (star != std::string_view::npos) {
            m = star + 1;
            n = ++from;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*') ++m;
    return m == mask.size();
}

std::string NextFound() {
    RFileState& f = Files();
    // An empty string tells the script the search is over or none is running.
    if (!f.searching || f.nextFound >= f.found.size()) return std::string();
    return f.found[f.nextFound++];
}

void F_file_find_first(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    RFileState& f = Files();
    // A new search drops any previous result.
    f.searching = true;
    f.found.clear();
    f.nextFound = 0;
    const std::string mask = Name(a, 0);
    const int32_t wanted = ArgInt(a, 1);
    // The mask splits at its last "\", "/" or ":": "saves\*.sav" searches folder "saves\" for
    // "*.sav".
    const size_t cut = mask.find_last_of("\\/:");
    const std::string folderPart = cut == std::string::npos ? "" : mask.substr(0, cut + 1);
    const std::string pattern = mask.substr(cut == std::string::npos ? 0 : cut + 1);
    // Appending "." names the folder itself; a mask with no folder part maps ".".
    const std::optional<std::string> folder = Host(folderPart.empty() ? "." : folderPart + ".");
    std::vector<std::string> names;
    if (folder)
        if (DIR* dir = ::opendir(folder->c_str())) {
            while (const dirent* e = ::readdir(dir)) names.emplace_back(e->d_name);
            ::closedir(dir);
        }
    // Listing order is the file system's whim; byte order keeps runs repeatable.
    std::sort(names.begin(), names.end());
    for (const std::string& hostName : names) {
        // Matching and the answers use the script's form of the name from GameFileName, while
        // attributes are read through the host name.
        const std::string name = GameFileName(hostName);
        if (!Matches(pattern, name)) continue;
        const int32_t bits = Attributes(*folder + "/" + hostName, hostName);
        if (bits < 0) continue;
        // Ordinary files always pass, since archive and read-only are not among these bits.
        const int32_t special = bits & (kHidden | kSystem | kVolume | kFolder);
        // A hidden or folder entry is kept only when the script asked for its bit: with 0 folders,
        // ".", ".." and dot files are dropped; with 16 plain folders and ".", ".." are kept, but
        // ".git" also needs 2.
        if ((special & ~wanted) != 0) continue;
        f.found.push_back(name);
    }
    // The first match is answered right away; the rest come from file_find_next.
    r.SetString(NextFound());
}

void F_file_find_next(CInstance*, CInstance*, int, RValue& r, RValue*) {
    r.SetString(NextFound());
}

void F_file_find_close(CInstance*, CInstance*, int, RValue&, RValue*) {
    RFileState& f = Files();
    f.searching = false;
    f.found.clear();
    f.nextFound = 0;
}

// Only drive Z:, the root of the file system, exists here.
void DiskSpace(RValue& r, int argc, const RValue* a, bool free) {
    // -1 answers any drive but Z: and a failed statvfs.
    r.SetReal(-1);
    std::string drive = argc > 0 && a[0].IsString() ? Name(a, 0) : std::string();
    // A missing or empty drive argument uses the form GameFormPath gives the current folder.
    if (drive.empty()) drive = GameFormPath(".");
    // Only the first character counts, in either case, so "z:\games" and "Z" both pass.
    if (Lower(drive[0]) != 'z') return;
    struct statvfs st;
    if (::statvfs("/", &st) != 0) return;
    const double block = double(st.f_frsize);
    // Free space counts the blocks available to unprivileged users; both answers are bytes: 1000
    // blocks of 4096 give 4096000.
    r.SetReal(free ? double(st.f_bavail) * block : double(st.f_blocks) * block);
}

void F_disk_free(CInstance*, CInstance*, int argc, RValue& r, RValue* a) {
    DiskSpace(r, argc, a, true);
}
void F_disk_size(CInstance*, CInstance*, int argc, RValue& r, RValue* a) {
    DiskSpace(r, argc, a, false);
}

// ---- file names: "\" and ":" separate, "/" does not ----

size_t LastSeparator(std::string_view s) {
    // The last "\" or ":" ends the folder part; a "/" stays inside the name.
    return s.find_last_of("\\:");
}

std::string_view NamePart(std::string_view s) {
    const size_t cut = LastSeparator(s);
    // "C:\games\save.txt" gives "save.txt"; a name with no separator comes back whole.
    return cut == std::string_view::npos ? s : s.substr(cut + 1);
}

std::string_view PathPart(std::string_view s) {
    const size_t cut = LastSeparator(s);
    // "C:\games\save.txt" gives "C:\games\", keeping the separator; no separator gives "".
    return cut == std::string_view::npos ? std::string_view() : s.substr(0, cut + 1);
}

std::string_view ExtPart(std::string_view s) {
    const std::string_view name = NamePart(s);
    const size_t dot = name.rfind('.');
    // The dot is searched only in the name part, so "a.b\c" has no extension; "x.tar.gz" gives
    // ".gz", dot included.
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

void F_filename_name(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    r.SetString(NamePart(a[0].Str()));
}
void F_filename_path(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    r.SetString(PathPart(a[0].Str()));
}
void F_filename_dir(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    std::string_view p = PathPart(a[0].Str());
    // The trailing "\" is dropped unless the character before it is also a separator: "C:\games\"
    // becomes "C:\games", while "C:\" and "\\" keep theirs.
    const bool afterSeparator =
        p.size() >= 2 && (p[p.size() - 2] == '\\' || p[p.size() - 2] == ':');
    if (!p.empty() && p.back() == '\\' && !afterSeparator) p.remove_suffix(1);
    r.SetString(p);
}
void F_filename_drive(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    const std::string_view s = a[0].Str();
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    // A letter and a colon, in either case, give the first two characters.
    if (s.size() >= 2 && letter(s[0]) && s[1] == ':') {
        r.SetString(s.substr(0, 2));
    } else if (s.size() >= 2 && s[0] == '\\' && s[1] == '\\') {
        // "\\server\share": up to the end of the share's name.
        const size_t server = s.find('\\', 2);
        // "\\srv\share\f.txt" finds the server's end at 5 and the share's end at 11, giving
        // "\\srv\share"; when either separator is missing npos takes the whole string.
        const size_t share = server == std::string_view::npos ? server : s.find('\\', server + 1);
        r.SetString(s.substr(0, share));
    } else {
        r.SetString("");
    }
}
void F_filename_ext(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    r.SetString(ExtPart(a[0].Str()));
}
void F_filename_change_ext(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    const std::string_view s = a[0].Str();
    const std::string_view ext = ExtPart(s);
    // Only the old extension is cut and the new one is appended as given: "save.txt" with ".dat"
    // gives "save.dat", "a.b\c" with ".dat" gives "a.b\c.dat", and "" removes the extension.
    r.SetString(std::string(s.substr(0, s.size() - ext.size())) + Name(a, 1));
}

// ---- included files ----

CDataFile* IncludedFile(const std::string& name) {
    RWorld& w = World();
    // No loaded game means no included files.
    if (!w.game) return nullptr;
    // Names compare exactly, letter case included; the first match wins.
    for (CDataFile& f : w.game->includedFiles)
        if (f.fileName == name) return &f;
    return nullptr;
}

RDataFileContext DataContext() {
    // The export reports through the same runtime error as the rest of these functions.
    RDataFileContext c;
    c.tempFolder = platform::TempDir_Path();
    c.secureMode = Secure();
    c.report = [](const std::string& m) { Error(m); };
    return c;
}

void F_export_include_file(CInstance*, CInstance*, int, RValue&, RValue* a) {
    CDataFile* file = IncludedFile(Name(a, 0));
    if (!file) {
        Error("Trying to export non-existing file.");
        return;
    }
    DataFile_Export(*file, DataContext());
}

void F_export_include_file_location(CInstance*, CInstance*, int, RValue&, RValue* a) {
    if (Secure()) {
        Error("In secure mode you cannot export a file to a location.");
        return;
    }
    CDataFile* file = IncludedFile(Name(a, 0));
    if (!file) {
        Error("Trying to export non-existing file.");
        return;
    }
    const std::optional<std::string> target = Host(Name(a, 1));
    struct stat st;
    // Nothing is written when the data was discarded, the target cannot be mapped, or something
    // exists at the target and the file does not allow overwriting.
    if (!file->stored || !target || (::lstat(target->c_str(), &st) == 0 && !file->overwrite))
        return;
    platform::WriteFileReplacing(*target, file->data.data(), file->data.size());
}

void F_discard_include_file(CInstance*, CInstance*, int, RValue&, RValue* a) {
    CDataFile* file = IncludedFile(Name(a, 0));
    if (!file) {
        Error("Trying to discard non-existing file.");
        return;
    }
    // The entry stays findable by name, so a later export to a location writes nothing; the data
    // is emptied and shrink_to_fit asks the vector to give back its storage.
    file->stored = false;
    file->data.clear();
    file->data.shrink_to_fit();
}

// Pairs each script name with its implementation; entries are in byte order of name.
constexpr RFunctionImpl kFunctions[] = {
    {"directory_create", F_directory_create},
    {"directory_exists", F_directory_exists},
    {"discard_include_file", F_discard_include_file},
    {"disk_free", F_disk_free},
    {"disk_size", F_disk_size},
    {"export_include_file", F_export_include_file},
    {"export_include_file_location", F_export_include_file_location},
    {"file_attributes", F_file_attributes},
    {"file_bin_close", F_file_bin_close},
    {"file_bin_open", F_file_bin_open},
    {"file_bin_position", F_file_bin_position},
    {"file_bin_read_byte", F_file_bin_read_byte},
    {"file_bin_rewrite", F_file_bin_rewrite},
    {"file_bin_seek", F_file_bin_seek},
    {"file_bin_size", F_file_bin_size},
    {"file_bin_write_byte", F_file_bin_write_byte},
    {"file_close", F_file_close},
    {"file_copy", F_file_copy},
    {"file_delete", F_file_delete},
    {"file_eof", F_file_eof},
    {"file_eoln", F_file_eoln},
    {"file_exists", F_file_exists},
    {"file_find_close", F_file_find_close},
    {"file_find_first", F_file_find_first},
    {"file_find_next", F_file_find_next},
    {"file_open_append", F_file_open_append},
    {"file_open_read", F_file_open_read},
    {"file_open_write", F_file_open_write},
    {"file_read_real", F_file_read_real},
    {"file_read_string", F_file_read_string},
    {"file_readln", F_file_readln},
    {"file_rename", F_file_rename},
    {"file_text_close", F_file_text_close},
    {"file_text_eof", F_file_text_eof},
    {"file_text_eoln", F_file_text_eoln},
    {"file_text_open_append", F_file_text_open_append},
    {"file_text_open_read", F_file_text_open_read},
    {"file_text_open_write", F_file_text_open_write},
    {"file_text_read_real", F_file_text_read_real},
    {"file_text_read_string", F_file_text_read_string},
    {"file_text_readln", F_file_text_readln},
    {"file_text_write_real", F_file_text_write_real},
    {"file_text_write_string", F_file_text_write_string},
    {"file_text_writeln", F_file_text_writeln},
    {"file_write_real", F_file_write_real},
    {"file_write_string", F_file_write_string},
    {"file_writeln", F_file_writeln},
    {"filename_change_ext", F_filename_change_ext},
    {"filename_dir", F_filename_dir},
    {"filename_drive", F_filename_drive},
    {"filename_ext", F_filename_ext},
    {"filename_name", F_filename_name},
    {"filename_path", F_filename_path},
};

} // namespace

// The span views the static table, so it stays valid for the whole run.
std::span<const RFunctionImpl> FileFunctions() {
    return kFunctions;
}

} // namespace quarrow

/*
 * Answers the probes by trying the shell file operations in a throwaway temporary folder, and
 * keeps each answer in a function-local static so the trial runs at most once per process.
 * ProbeFolder gives each probe a folder of its own and deletes it with its contents when the probe
 * returns. shellOp wraps SHFileOperationW with every confirmation and error dialog switched off.
 * makeLink calls the system link functions directly, and reports success only when the link then
 * shows up with the expected file or folder attribute.
 */
#include <windows.h>

#include <shellapi.h>

#include <fstream>
#include <string>

#include "file_shell_probe.h"

namespace cx::test {

namespace {

namespace fs = std::filesystem;

// A folder of its own for one probe, removed again afterwards.
struct ProbeFolder {
  fs::path dir;
  ProbeFolder() {
    // The process id and tick count keep two test processes, or two probes in one process, from
    // sharing a folder.
    dir = fs::temp_directory_path() / ("cxprobe-" + std::to_string(GetCurrentProcessId()) + "-" +
                                       std::to_string(GetTickCount64()));
    fs::create_directories(dir);
  }
  ~ProbeFolder() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of a destructor.
    fs::remove_all(dir, ec);
  }
};

int shellOp(UINT op, const fs::path& from, const fs::path& to, FILEOP_FLAGS extra) {
  // SHFileOperationW reads lists of paths ended by two nulls. The appended null plus the one
  // c_str() adds make each string a list of one path.
  std::wstring f = from.wstring() + L'\0', t = to.wstring() + L'\0';
  SHFILEOPSTRUCTW s{};
  s.wFunc = op;
  s.pFrom = f.c_str();
  // An empty destination becomes a null pTo, as the delete probe needs.
  s.pTo = to.empty() ? nullptr : t.c_str();
  // These flags stop the shell from asking or showing anything, so a probe never waits for input.
  // The extra flags are the probe's own.
  s.fFlags = FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOCONFIRMMKDIR | FOF_NOERRORUI | extra;
  return SHFileOperationW(&s);
}

}  // namespace

bool shellRenamesOnCollision() {
  static const bool renames = [] {
    ProbeFolder p;
    std::ofstream(p.dir / "a.txt") << "new";
    std::ofstream(p.dir / "b.txt") << "old";
    // Copies a.txt onto b.txt. If the shell renames on collision, b.txt still says "old"; if it
    // overwrites, b.txt says "new".
    shellOp(FO_COPY, p.dir / "a.txt", p.dir / "b.txt", FOF_RENAMEONCOLLISION);
    std::ifstream in(p.dir / "b.txt");
    std::string text;
    in >> text;
    return text == "old";
  }();
  return renames;
}

bool shellReportsMissingSources() {
  static const bool reports = [] {
    ProbeFolder p;
    // Both operations must fail for a true answer. Because && short-circuits, the delete is not
    // tried once the move has reported success.
    return shellOp(FO_MOVE, p.dir / "missing.txt", p.dir / "y.txt", 0) != 0 &&
           shellOp(FO_DELETE, p.dir / "missing.txt", fs::path(), 0) != 0;
  }();
  return reports;
}

// The cross compiler's standard library cannot make folder links; the system call can. Some systems
// answer that the link was made without making it: the link must exist afterwards, of the right kind.
bool makeLink(LinkKind kind, const std::filesystem::path& target, const std::filesystem::path& link) {
  // Checks the result of the call rather than trusting it: the link must exist, and its directory
  // bit must equal folder.
  auto exists = [&](bool folder) {
    const DWORD a = GetFileAttributesW(link.c_str());
    return a != INVALID_FILE_ATTRIBUTES && ((a & FILE_ATTRIBUTE_DIRECTORY) != 0) == folder;
  };
  switch (kind) {
    case LinkKind::HardLink:
      return CreateHardLinkW(link.c_str(), target.c_str(), nullptr) != 0 && exists(false);
    case LinkKind::FileSymlink:
      // Unprivileged creation is asked for first, and the call is retried without that flag for
      // systems that reject it.
      return (CreateSymbolicLinkW(link.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) != 0 ||
              CreateSymbolicLinkW(link.c_str(), target.c_str(), 0) != 0) &&
             exists(false);
    case LinkKind::FolderSymlink:
      return (CreateSymbolicLinkW(link.c_str(), target.c_str(),
                                  SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) != 0 ||
              CreateSymbolicLinkW(link.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY) != 0) &&
             exists(true);
  }
  // Reached only for a value outside the three enumerators.
  return false;
}

}  // namespace cx::test

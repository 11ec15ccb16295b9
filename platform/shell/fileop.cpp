// SHFileOperation: copy, move, rename and delete with the shell's questions
// and error boxes. The work is done on POSIX paths with lstat, so that a
// symbolic link is always handled as the link itself and never followed.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>

#include <atomic>
#include <cerrno>
#include <memory>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <shellapi.h>
#include <windows.h>

#include "shell_private.h"
#include "win/dialog.h"
#include "win/dialog_hooks.h"

namespace bfwin {
namespace {

// Reasons of our own, beside errno values (which are positive).
enum Fault {
  kFaultSameFile = -1,
  kFaultDestInsideSource = -2,
  kFaultNoTrash = -3,
  kFaultSpecialFile = -4,
  kFaultDriveRoot = -5,
  kFaultOtherFolder = -6,
  kFaultOneSourceOnly = -7,
  kFaultTrashFull = -8,
};

// What SHFileOperation returns for a fault: a Windows error for an errno,
// the shell's own codes for the rest.
int ResultOf(int fault) {
  switch (fault) {
    case kFaultSameFile: return 0x71;
    case kFaultOneSourceOnly: return 0x72;
    case kFaultOtherFolder: return 0x73;
    case kFaultDriveRoot: return 0x74;
    case kFaultDestInsideSource: return 0x76;
    case kFaultNoTrash:
    case kFaultSpecialFile: return ERROR_NOT_SUPPORTED;
    case kFaultTrashFull: return ERROR_DISK_FULL;
    default: return (int)ErrorFromErrno(fault);
  }
}

const char* ReasonOf(int fault) {
  switch (fault) {
    case kFaultSameFile: return "転送元と転送先のファイル名が同じです。";
    case kFaultDestInsideSource: return "転送先のフォルダは、転送元のフォルダのサブフォルダです。";
    case kFaultNoTrash: return "ごみ箱に移動できません。";
    case kFaultTrashFull: return "ごみ箱に十分な空き領域がありません。";
    case kFaultSpecialFile: return "この種類のファイルはコピーできません。";
    case kFaultDriveRoot: return "ドライブのルート フォルダは操作できません。";
    case kFaultOtherFolder: return "名前の変更では別のフォルダへ移動できません。";
    case kFaultOneSourceOnly: return "一度に変更できる名前は 1 つだけです。";
    case ENOENT: return "指定されたファイルが見つかりません。";
    case EACCES:
    case EPERM: return "アクセスが拒否されました。";
    case ENOSPC:
    case EDQUOT: return "ディスクに十分な空き領域がありません。";
    case EROFS: return "ディスクは書き込み禁止になっています。";
    case ENAMETOOLONG: return "ファイル名が長すぎます。";
    case EEXIST:
    case ENOTEMPTY: return "指定されたファイル名と同じ名前のファイルが既に存在します。";
    case ENOTDIR: return "転送先はフォルダではありません。";
    case EBUSY: return "ファイルは使用中です。";
    case ELOOP: return "フォルダの階層が深すぎます。";
    default: return "ファイルにアクセスできません。";
  }
}

const int kMaxDepth = 4096;
const int kMaxCopyNames = 10000;

using shell::Child;
using shell::IsDots;
using shell::Parent;

std::vector<std::string> Children(const std::string& folder, int* error) {
  std::vector<std::string> names;
  *error = 0;
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  DIR* d = fd >= 0 ? fdopendir(fd) : nullptr;
  if (!d) {
    *error = errno;
    if (fd >= 0) close(fd);
    return names;
  }
  while (struct dirent* e = readdir(d))
    if (!IsDots(e->d_name)) names.push_back(e->d_name);
  closedir(d);
  return names;
}

bool SameItem(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

std::string RealPath(const std::string& path) {
  char real[PATH_MAX];
  return realpath(path.c_str(), real) ? std::string(real) : std::string();
}

// A hidden name beside the target that a copy is written to before it takes
// the target's place, so that a replaced file is never left half-written.
std::string TempSibling(const std::string& target) {
  static std::atomic<unsigned> counter{0};
  return Child(Parent(target), ".bfcopy-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
}

int CopyBytes(int in, int out) {
  bool tryRange = true;
  for (;;) {
    ssize_t n;
    if (tryRange) {
      n = copy_file_range(in, nullptr, out, nullptr, 1 << 24, 0);
      if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
        tryRange = false;
        continue;
      }
    } else {
      char buf[1 << 16];
      n = read(in, buf, sizeof buf);
      for (ssize_t done = 0; n > 0 && done < n;) {
        ssize_t w = write(out, buf + done, (size_t)(n - done));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return w < 0 ? errno : EIO;
        done += w;
      }
    }
    if (n == 0) return 0;
    if (n < 0 && errno != EINTR) return errno;
  }
}

// A regular file's bytes, mode and times into `target` (replacing it).
int CopyFileTo(const std::string& source, const struct stat& st, const std::string& target) {
  int in = open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (in < 0) return errno;
  struct stat now;
  if (fstat(in, &now) != 0 || !S_ISREG(now.st_mode)) {
    close(in);
    return EIO;
  }
  const std::string temp = TempSibling(target);
  int out = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (out < 0) {
    int err = errno;
    close(in);
    return err;
  }
  int err = CopyBytes(in, out);
  close(in);
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  if (err == 0 && fchmod(out, st.st_mode & 0777) != 0) err = errno;
  if (err == 0 && futimens(out, times) != 0) err = errno;
  if (close(out) != 0 && err == 0) err = errno;
  if (err == 0 && rename(temp.c_str(), target.c_str()) != 0) err = errno;
  if (err != 0) unlink(temp.c_str());
  return err;
}

int CopyLinkTo(const std::string& source, const struct stat& st, const std::string& target) {
  std::string text((size_t)(st.st_size > 0 ? st.st_size : PATH_MAX) + 1, '\0');
  ssize_t n = readlink(source.c_str(), text.data(), text.size());
  if (n < 0) return errno;
  if ((size_t)n == text.size()) return ENAMETOOLONG;
  text.resize((size_t)n);
  const std::string temp = TempSibling(target);
  if (symlink(text.c_str(), temp.c_str()) != 0) return errno;
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  utimensat(AT_FDCWD, temp.c_str(), times, AT_SYMLINK_NOFOLLOW);
  if (rename(temp.c_str(), target.c_str()) != 0) {
    int err = errno;
    unlink(temp.c_str());
    return err;
  }
  return 0;
}

class FileOperation {
public:
  explicit FileOperation(SHFILEOPSTRUCT* op) : m_op(op), m_flags(op->fFlags) {}

  int Run() {
    switch (m_op->wFunc) {
      case FO_COPY: CopyOrMove(false); break;
      case FO_MOVE: CopyOrMove(true); break;
      case FO_DELETE: Delete(); break;
      case FO_RENAME: Rename(); break;
      default: return ERROR_INVALID_PARAMETER;
    }
    m_progress.reset();
    m_op->fAnyOperationsAborted = m_aborted ? TRUE : FALSE;
    return m_result;
  }

private:
  struct Source {
    std::string posix;
    std::string name;  // as the user sees it
  };

  // ---- progress

  void StartProgress(const char* caption, size_t total) {
    if (!(m_flags & FOF_SILENT)) m_progress.reset(new FileProgress(caption, (int)total));
  }
  void Working(const std::string& name) {
    if (m_progress) m_progress->SetItem(name);
  }
  void Done(size_t count) {
    if (m_progress) m_progress->SetDone((int)count);
  }
  // The user pressed Cancel in the progress window: everything stops at the
  // next item.
  bool Stopped() {
    if (!m_progress || !m_progress->Cancelled()) return false;
    m_cancelled = m_aborted = true;
    return true;
  }

  // ---- questions and errors

  // Escape and the close box answer no, as the user backs out of a deletion.
  bool Confirmed(const char* caption, const std::string& text, UINT type = MB_ICONQUESTION) {
    if (m_flags & FOF_NOCONFIRMATION) return true;
    return ConfirmationBox(m_op->hwnd, text.c_str(), caption, type) == IDYES;
  }

  // Yes, no (this item is skipped) or cancel (everything stops).
  enum class Answer { Yes, No, Cancel };
  Answer AskReplace(const std::string& name, bool folder) {
    if (m_flags & FOF_NOCONFIRMATION) return Answer::Yes;
    const std::string text =
        folder ? "このフォルダには既にフォルダ '" + name +
                     "' が存在します。\n\n移動またはコピーするフォルダに同じ名前のファイルがある場合、"
                     "それらのファイルを置き換えますか?"
               : "このフォルダには既にファイル '" + name + "' が存在します。\n\n現在のファイルを置き換えますか?";
    int answer = MessageBox(m_op->hwnd, text.c_str(), folder ? "フォルダの置き換えの確認" : "ファイルの置き換えの確認",
                            MB_YESNOCANCEL | MB_ICONWARNING);
    if (answer == IDYES) return Answer::Yes;
    m_aborted = true;
    if (answer == IDNO) return Answer::No;
    m_cancelled = true;
    return Answer::Cancel;
  }

  // Reports the failure and stops the operation.
  bool Fail(const std::string& name, int fault) {
    static const char* const kCaptions[] = {"", "ファイルまたはフォルダの移動エラー", "ファイルまたはフォルダのコピー エラー",
                                            "ファイルまたはフォルダの削除エラー", "ファイルまたはフォルダの名前変更エラー"};
    static const char* const kVerbs[] = {"", "' を移動できません: ", "' をコピーできません: ", "' を削除できません: ",
                                         "' の名前を変更できません: "};
    m_result = ResultOf(fault);
    if (!(m_flags & FOF_NOERRORUI)) {
      const std::string text = "'" + name + kVerbs[m_op->wFunc] + ReasonOf(fault);
      MessageBox(m_op->hwnd, text.c_str(), kCaptions[m_op->wFunc], MB_OK | MB_ICONERROR);
    }
    return false;
  }

  // ---- the items

  // pFrom's paths; a last part with wildcards stands for what it matches.
  bool ReadSources(std::vector<Source>* out) {
    if (!m_op->pFrom) return Fail("", EINVAL);
    for (const char* p = m_op->pFrom; *p; p += strlen(p) + 1) {
      const std::string path = p;
      const size_t slash = path.find_last_of("\\/");
      const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
      if (last.find_first_of("*?") == std::string::npos) {
        if (!AddSource(path, out)) return false;
        continue;
      }
      const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
      WIN32_FIND_DATA fd;
      HANDLE h = FindFirstFile(path.c_str(), &fd);
      if (h == INVALID_HANDLE_VALUE) continue;
      bool ok = true;
      do {
        if (!IsDots(fd.cFileName)) ok = AddSource(folder + fd.cFileName, out);
      } while (ok && FindNextFile(h, &fd));
      FindClose(h);
      if (!ok) return false;
    }
    return true;
  }

  bool AddSource(const std::string& winPath, std::vector<Source>* out) {
    Source s;
    std::string shown = winPath;
    while (shown.size() > 3 && (shown.back() == '\\' || shown.back() == '/')) shown.pop_back();
    s.name = shown.substr(shown.find_last_of("\\/") == std::string::npos ? 0 : shown.find_last_of("\\/") + 1);
    if (!WinToPosix(winPath.c_str(), &s.posix)) return Fail(s.name, ENOENT);
    while (s.posix.size() > 1 && s.posix.back() == '/') s.posix.pop_back();
    struct stat st;
    if (lstat(s.posix.c_str(), &st) != 0) return Fail(s.name, errno);
    // A drive (the root or any mounted file system's top) is never copied, moved or deleted as an item.
    struct stat parent;
    if (S_ISDIR(st.st_mode) &&
        (RealPath(s.posix) == "/" || (stat(Parent(s.posix).c_str(), &parent) == 0 && parent.st_dev != st.st_dev)))
      return Fail(s.name, kFaultDriveRoot);
    out->push_back(s);
    return true;
  }

  // ---- copy and move

  void CopyOrMove(bool move) {
    std::vector<Source> sources;
    if (!ReadSources(&sources) || sources.empty()) return;
    std::string dest;
    const char* to = m_op->pTo && *m_op->pTo ? m_op->pTo : nullptr;
    if (!to || !WinToPosix(to, &dest)) {
      Fail(sources[0].name, ENOENT);
      return;
    }
    while (dest.size() > 1 && dest.back() == '/') dest.pop_back();
    struct stat st;
    const bool exists = stat(dest.c_str(), &st) == 0;
    bool into = exists && S_ISDIR(st.st_mode);
    errno = 0;
    if (!exists && sources.size() > 1) {
      if (!MakeFolders(dest, 0777)) {
        Fail(sources[0].name, errno ? errno : EACCES);
        return;
      }
      into = true;
    } else if (exists && !into && sources.size() > 1) {
      Fail(sources[0].name, ENOTDIR);
      return;
    } else if (!exists && !MakeFolders(Parent(dest), 0777)) {
      Fail(sources[0].name, errno ? errno : EACCES);
      return;
    }
    StartProgress(move ? "移動しています..." : "コピーしています...", sources.size());
    for (size_t i = 0; i < sources.size(); ++i) {
      const Source& s = sources[i];
      const std::string target = into ? Child(dest, shell::Leaf(s.posix)) : dest;
      if (!TransferTop(s, target, move) || m_cancelled) return;
      Done(i + 1);
    }
  }

  bool TransferTop(const Source& s, std::string target, bool move) {
    struct stat src, tgt;
    if (lstat(s.posix.c_str(), &src) != 0) return Fail(s.name, errno);
    if (lstat(target.c_str(), &tgt) == 0 && SameItem(src, tgt)) {
      // As Windows does, a copy onto itself is named "コピー ～ name".
      if (move) return Fail(s.name, kFaultSameFile);
      if (!FreeCopyName(&target)) return Fail(s.name, EEXIST);
    }
    if (S_ISDIR(src.st_mode)) {
      const std::string from = RealPath(s.posix), toParent = RealPath(Parent(target));
      if (from.empty() || toParent.empty()) return Fail(s.name, errno);
      const std::string to = Child(toParent, shell::Leaf(target));
      if (to.compare(0, from.size() + 1, from + "/") == 0) return Fail(s.name, kFaultDestInsideSource);
    }
    return Transfer(s.posix, target, move, 0);
  }

  // "コピー ～ name", "コピー (2) ～ name"... the first free one in the target's folder.
  bool FreeCopyName(std::string* target) {
    const std::string folder = Parent(*target), name = shell::Leaf(*target);
    for (int n = 1; n <= kMaxCopyNames; ++n) {
      const std::string candidate =
          Child(folder, (n == 1 ? std::string("コピー ～ ") : "コピー (" + std::to_string(n) + ") ～ ") + name);
      struct stat st;
      if (lstat(candidate.c_str(), &st) != 0) {
        *target = candidate;
        return true;
      }
    }
    return false;
  }

  // One item to its target, asking about a name that is taken. False stops
  // the whole operation (a failure, or the user cancelled).
  bool Transfer(const std::string& source, std::string target, bool move, int depth) {
    const std::string shown = PosixNameToWin(shell::Leaf(source));
    if (Stopped()) return false;
    Working(shown);
    if (depth > kMaxDepth) return Fail(shown, ELOOP);
    struct stat src, tgt;
    if (lstat(source.c_str(), &src) != 0) return Fail(shown, errno);
    if (lstat(target.c_str(), &tgt) == 0) {
      if (m_flags & FOF_RENAMEONCOLLISION) {
        if (!FreeCopyName(&target)) return Fail(shown, EEXIST);
      } else if (S_ISDIR(src.st_mode) && S_ISDIR(tgt.st_mode)) {
        switch (AskReplace(shown, true)) {
          case Answer::Yes: return Merge(source, target, move, depth);
          case Answer::No: return true;
          case Answer::Cancel: return false;
        }
      } else if (S_ISDIR(src.st_mode) != S_ISDIR(tgt.st_mode)) {
        return Fail(shown, EEXIST);
      } else {
        switch (AskReplace(shown, false)) {
          case Answer::Yes: break;
          case Answer::No: return true;
          case Answer::Cancel: return false;
        }
      }
    }
    if (move) {
      if (rename(source.c_str(), target.c_str()) == 0) return true;
      if (errno != EXDEV) return Fail(shown, errno);
      // Another file system: the source goes only once all of it has arrived.
      if (!Copy(source, src, target, depth)) return false;
      int err = RemoveTree(source);
      return err == 0 || Fail(shown, err);
    }
    return Copy(source, src, target, depth);
  }

  // Folder into an existing folder: item by item, each asked about on its own.
  bool Merge(const std::string& source, const std::string& target, bool move, int depth) {
    int err;
    const std::vector<std::string> names = Children(source, &err);
    if (err != 0) return Fail(PosixNameToWin(shell::Leaf(source)), err);
    for (const std::string& n : names)
      if (!Transfer(Child(source, n), Child(target, n), move, depth + 1)) return false;
    if (move) rmdir(source.c_str());  // stays when the user kept something in it
    return true;
  }

  // A copy of a file, a link (as a link) or a folder tree to a target that is
  // free or a file to be replaced.
  bool Copy(const std::string& source, const struct stat& st, const std::string& target, int depth) {
    const std::string shown = PosixNameToWin(shell::Leaf(source));
    if (Stopped()) return false;
    Working(shown);
    if (depth > kMaxDepth) return Fail(shown, ELOOP);
    int err = 0;
    if (S_ISREG(st.st_mode)) {
      err = CopyFileTo(source, st, target);
    } else if (S_ISLNK(st.st_mode)) {
      err = CopyLinkTo(source, st, target);
    } else if (S_ISDIR(st.st_mode)) {
      if (mkdir(target.c_str(), 0700) != 0) return Fail(shown, errno);
      const std::vector<std::string> names = Children(source, &err);
      if (err != 0) return Fail(shown, err);
      for (const std::string& n : names) {
        struct stat child;
        const std::string from = Child(source, n);
        if (lstat(from.c_str(), &child) != 0) return Fail(PosixNameToWin(n), errno);
        if (!Copy(from, child, Child(target, n), depth + 1)) return false;
      }
      // Mode and times last: writing the children would change the times,
      // and a read-only mode would stop them from being written.
      const struct timespec times[2] = {st.st_atim, st.st_mtim};
      if (chmod(target.c_str(), st.st_mode & 01777) != 0 || utimensat(AT_FDCWD, target.c_str(), times, 0) != 0)
        err = errno;
    } else {
      return Fail(shown, kFaultSpecialFile);
    }
    return err == 0 || Fail(shown, err);
  }

  // ---- delete

  void Delete() {
    std::vector<Source> sources;
    if (!ReadSources(&sources) || sources.empty()) return;
    const bool toTrash = m_flags & FOF_ALLOWUNDO;
    std::string caption, text;
    if (sources.size() == 1) {
      struct stat st;
      const bool folder = lstat(sources[0].posix.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
      caption = folder ? "フォルダの削除の確認" : "ファイルの削除の確認";
      text = (folder ? "フォルダ '" : "'") + sources[0].name +
             (folder ? (toTrash ? "' とその内容をすべてごみ箱に移しますか?" : "' とその内容をすべて削除しますか?")
                     : (toTrash ? "' をごみ箱に移しますか?" : "' を削除しますか?"));
    } else {
      caption = "複数ファイルの削除の確認";
      text = "これらの " + std::to_string(sources.size()) + (toTrash ? " 個の項目をごみ箱に移しますか?" : " 個の項目を削除しますか?");
    }
    if (!Confirmed(caption.c_str(), text)) {
      m_aborted = true;
      return;
    }
    StartProgress("削除しています...", sources.size());
    for (size_t i = 0; i < sources.size(); ++i) {
      const Source& s = sources[i];
      if (Stopped()) return;
      Working(s.name);
      Done(i);
      if (toTrash) {
        int err;
        switch (MoveToTrash(s.posix, &err)) {
          case TrashResult::Moved: continue;
          case TrashResult::Failed:
            // The trash's file system has no room for the item's record.
            Fail(s.name, err == ENOSPC || err == EDQUOT || err == EFBIG ? kFaultTrashFull : err);
            return;
          case TrashResult::NoTrash:
            // Never deleted for good unless the user says so here and now.
            if (m_flags & FOF_NOCONFIRMATION) {
              Fail(s.name, kFaultNoTrash);
              return;
            }
            if (!Confirmed("ファイルの削除の確認", "'" + s.name + "' はごみ箱に移動できません。完全に削除しますか?",
                           MB_ICONWARNING)) {
              m_aborted = true;
              continue;
            }
            break;
        }
      }
      if (int err = RemoveTree(s.posix)) {
        Fail(s.name, err);
        return;
      }
    }
  }

  // ---- rename

  void Rename() {
    std::vector<Source> sources;
    if (!ReadSources(&sources) || sources.empty()) return;
    const Source& s = sources[0];
    if (sources.size() != 1) {
      Fail(s.name, kFaultOneSourceOnly);
      return;
    }
    std::string dest;
    if (!m_op->pTo || !WinToPosix(m_op->pTo, &dest)) {
      Fail(s.name, ENOENT);
      return;
    }
    while (dest.size() > 1 && dest.back() == '/') dest.pop_back();
    if (dest == s.posix) return;
    if (RealPath(Parent(dest)) != RealPath(Parent(s.posix))) {
      Fail(s.name, kFaultOtherFolder);
      return;
    }
    struct stat src, tgt;
    if (lstat(s.posix.c_str(), &src) != 0) {
      Fail(s.name, errno);
      return;
    }
    if (lstat(dest.c_str(), &tgt) == 0) {
      // Only the item itself may already answer to the new name (a change of case on a FAT disk).
      if (!SameItem(src, tgt)) {
        Fail(s.name, EEXIST);
        return;
      }
      if (rename(s.posix.c_str(), dest.c_str()) != 0) Fail(s.name, errno);
      return;
    }
    if (renameat2(AT_FDCWD, s.posix.c_str(), AT_FDCWD, dest.c_str(), RENAME_NOREPLACE) == 0) return;
    if (errno == EINVAL || errno == ENOSYS) {
      // A file system without the no-replace form: the check above has to do.
      if (rename(s.posix.c_str(), dest.c_str()) == 0) return;
    }
    Fail(s.name, errno);
  }

  SHFILEOPSTRUCT* m_op;
  const FILEOP_FLAGS m_flags;
  std::unique_ptr<FileProgress> m_progress;
  bool m_aborted = false;
  bool m_cancelled = false;
  int m_result = 0;
};

}  // namespace
}  // namespace bfwin

int SHFileOperation(LPSHFILEOPSTRUCT lpFileOp) {
  if (!lpFileOp) return ERROR_INVALID_PARAMETER;
  lpFileOp->fAnyOperationsAborted = FALSE;
  return bfwin::FileOperation(lpFileOp).Run();
}

#pragma once
// Test support: the target directory's real files, with one chosen
// operation made to fail. Operations that change the directory (create,
// rename, remove, sync) are counted from 0; the one numbered `at` fails
// with the chosen errno. Afterwards the directory either works again (a
// failing disk that recovers) or every further change fails too, as when
// the process was killed at that point; or the process really is killed
// there with SIGKILL.

#include <csignal>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "tools/import/directory_files.h"

namespace trevol::gedcom {

class FaultyDirectory final : public DirectoryFiles {
 public:
  enum class After { Recovers, StaysBroken, KillsProcess };

  FaultyDirectory(std::shared_ptr<DirectoryFiles> real, std::size_t at, int error, After after)
      : real_(std::move(real)), at_(at), error_(error), after_(after) {}

  std::vector<std::string> names() override { return real_->names(); }
  bool isRegularFile(const std::string& name) override { return real_->isRegularFile(name); }
  std::string read(const std::string& name, std::size_t limit) override { return real_->read(name, limit); }
  void create(const std::string& name, const std::string& bytes) override {
    change("create " + name);
    created_.push_back(name);
    real_->create(name, bytes);
  }
  void rename(const std::string& from, const std::string& to) override {
    change("rename " + from + " to " + to);
    real_->rename(from, to);
  }
  void remove(const std::string& name) override {
    change("remove " + name);
    real_->remove(name);
  }
  void sync() override {
    change("sync");
    real_->sync();
  }

  // The changes counted so far, and the names created.
  std::size_t changes() const { return count_; }
  const std::vector<std::string>& created() const { return created_; }
  // Every change tried, in order ("rename A to B", "sync" ...); the log
  // outlives the directory object when its handle is kept.
  const std::vector<std::string>& log() const { return *log_; }
  std::shared_ptr<const std::vector<std::string>> logHandle() const { return log_; }

 private:
  void change(const std::string& what) {
    log_->push_back(what);
    std::size_t number = count_++;
    bool fails = number == at_ || (number > at_ && after_ == After::StaysBroken);
    if (!fails) return;
    if (after_ == After::KillsProcess) std::raise(SIGKILL);
    throw std::system_error(error_, std::generic_category(), "cannot " + what);
  }

  std::shared_ptr<DirectoryFiles> real_;
  std::size_t at_;
  int error_;
  After after_;
  std::size_t count_ = 0;
  std::vector<std::string> created_;
  std::shared_ptr<std::vector<std::string>> log_ = std::make_shared<std::vector<std::string>>();
};

}  // namespace trevol::gedcom

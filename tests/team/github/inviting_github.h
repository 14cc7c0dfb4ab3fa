/*
 * Registers routes on a fake GitHub server that all work on one mutex-guarded state: the open
 * invitations by id, and the set of collaborators. The handlers hold that state by shared_ptr, so
 * it lasts as long as either the object or a route needs it. A login must pass through
 * know_account before its collaborator path is answered. The first invite sent there opens an id
 * and registers the cancel and accept routes for that id; cancelling erases the id, while
 * accepting erases it and adds the login to the collaborators.
 */
#pragma once
// A repository on the fake GitHub whose invitations behave as GitHub's do: an
// invite opens one, the owner and the invitee both list it, the invitee's
// accept makes a collaborator of them, and a cancel or a removal ends it.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include <fmt/format.h>

#include "core/json.h"
#include "support/fake_github.h"

namespace zelt::testing {

class InvitingGithub {
 public:
  InvitingGithub(FakeGithub& github, std::string owner, std::string repo)
      : github_(github), state_(std::make_shared<State>()), owner_(std::move(owner)), repo_(std::move(repo)) {
    github_.server().handle(repo_path("/invitations"), [state = state_, full_name = owner_ + "/" + repo_](
                                                           const RecordedRequest&) {
      return TestHttpAnswer{.body = dump_compact(state->open_list(full_name))};
    });
    // Same list as the owner's route: it is not filtered by account, so an open invitation shows
    // here whichever login it was opened for.
    github_.server().handle("/user/repository_invitations", [state = state_, full_name = owner_ + "/" + repo_](
                                                                const RecordedRequest&) {
      return TestHttpAnswer{.body = dump_compact(state->open_list(full_name))};
    });
  }

  // The routes of an account that may be invited (paths are exact on the fake).
  void know_account(const std::string& login) {
    // DELETE is decided first; a login that is already a collaborator then gets 204 and no new
    // invitation. Any other request opens one, so inviting a login twice before it accepts gives
    // two ids, 500 and then 501.
    github_.server().handle(repo_path("/collaborators/" + login), [github = &github_, state = state_, login,
                                                                   repo = repo_path("")](const RecordedRequest& request) {
      if (request.method == "DELETE") return TestHttpAnswer{.status = state->remove_collaborator(login) ? 204 : 404};
      if (state->is_collaborator(login)) return TestHttpAnswer{.status = 204};
      const std::uint64_t id = state->open(login);
      // The id exists only now, so its two routes are added from inside the running handler. A
      // second cancel or accept of the same id finds it erased and gets 404.
      github->server().handle(fmt::format("{}/invitations/{}", repo, id), [state, id](const RecordedRequest&) {
        return TestHttpAnswer{.status = state->close(id) ? 204 : 404};
      });
      github->server().handle(fmt::format("/user/repository_invitations/{}", id), [state, id](const RecordedRequest&) {
        return TestHttpAnswer{.status = state->accept(id) ? 204 : 404};
      });
      return TestHttpAnswer{.status = 201, .body = dump_compact(Json{{"id", id}})};
    });
  }

  bool is_collaborator(const std::string& login) const { return state_->is_collaborator(login); }

 private:
  struct State {
    std::mutex mutex;
    std::uint64_t next_id = 500;
    std::map<std::uint64_t, std::string> open_invitations;  // id, invitee
    std::set<std::string> collaborators;

    std::uint64_t open(const std::string& login) {
      std::lock_guard lock(mutex);
      open_invitations[next_id] = login;
      // Returns the id just used as key, then moves on: the first call returns 500 and leaves 501.
      // Ids are not reused after a close.
      return next_id++;
    }
    bool close(std::uint64_t id) {
      std::lock_guard lock(mutex);
      return open_invitations.erase(id) == 1;
    }
    bool accept(std::uint64_t id) {
      std::lock_guard lock(mutex);
      auto it = open_invitations.find(id);
      if (it == open_invitations.end()) return false;
      // The login is taken before the erase, which invalidates the iterator.
      collaborators.insert(it->second);
      open_invitations.erase(it);
      return true;
    }
    bool is_collaborator(const std::string& login) {
      std::lock_guard lock(mutex);
      return collaborators.contains(login);
    }
    bool remove_collaborator(const std::string& login) {
      std::lock_guard lock(mutex);
      return collaborators.erase(login) == 1;
    }
    Json open_list(const std::string& full_name) {
      std::lock_guard lock(mutex);
      Json out = Json::array();
      for (const auto& [id, login] : open_invitations)
        out.push_back(Json{{"id", id},
                           {"repository", Json{{"full_name", full_name}}},
                           {"invitee", Json{{"login", login}}},
                           {"inviter", Json{{"login", "ada"}}},
                           {"created_at", "2026-03-01T10:00:00Z"}});
      return out;
    }
  };

  std::string repo_path(const std::string& rest) const { return fmt::format("/repos/{}/{}{}", owner_, repo_, rest); }

  FakeGithub& github_;
  std::shared_ptr<State> state_;
  std::string owner_;
  std::string repo_;
};

}  // namespace zelt::testing

#pragma once
// Native resources that pages hold by number ("rid"): each belongs to the window whose page made
// it, only that window's pages reach it, and it goes when that window closes.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace shell {

// What a module keeps in the table; it derives its own kind and finds it again by dynamic_cast.
struct Resource {
  virtual ~Resource() = default;
};

using Rid = std::uint32_t;

class ResourceTable {
 public:
  // Holds `resource` for the window labelled `owner`; the rid is never handed out again.
  Rid add(std::string owner, std::shared_ptr<Resource> resource);
  // The resource, when `rid` is `owner`'s; another window's rid is as absent as a closed one.
  std::shared_ptr<Resource> find(std::string_view owner, Rid rid) const;
  template <typename T>
  std::shared_ptr<T> find_as(std::string_view owner, Rid rid) const {
    return std::dynamic_pointer_cast<T>(find(owner, rid));
  }
  // Releases `owner`'s resource `rid`; false when it holds none by that number.
  bool close(std::string_view owner, Rid rid);
  // The window has closed: everything it held goes.
  void drop_owner(std::string_view owner);
  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    std::string owner;
    std::shared_ptr<Resource> resource;
  };
  std::map<Rid, Entry> entries_;
  Rid next_ = 1;
};

}  // namespace shell

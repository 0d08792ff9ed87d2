#include "shell/resources.h"

#include <limits>

namespace shell {

Rid ResourceTable::add(std::string owner, std::shared_ptr<Resource> resource) {
  // Numbers are not reused, so a page that kept a released rid never reaches a newer resource;
  // after 2^32 - 1 of them the table is full for good.
  if (next_ == std::numeric_limits<Rid>::max()) return 0;
  const Rid rid = next_++;
  entries_.emplace(rid, Entry{std::move(owner), std::move(resource)});
  return rid;
}

std::shared_ptr<Resource> ResourceTable::find(std::string_view owner, Rid rid) const {
  auto it = entries_.find(rid);
  if (it == entries_.end() || it->second.owner != owner) return nullptr;
  return it->second.resource;
}

bool ResourceTable::close(std::string_view owner, Rid rid) {
  auto it = entries_.find(rid);
  if (it == entries_.end() || it->second.owner != owner) return false;
  entries_.erase(it);
  return true;
}

void ResourceTable::drop_owner(std::string_view owner) {
  std::erase_if(entries_, [owner](const auto& entry) { return entry.second.owner == owner; });
}

}  // namespace shell

/*
 * Keeps the reference counts of platform objects, deleting one when its last reference goes and
 * then releasing the items it held.
 */
#include "platform/linux/platform_objects.hpp"

namespace telmon::platform::linux_desktop {

void ObjectStore::retain(RawRef object) { ++base(object)->references_; }

void ObjectStore::release(RawRef object) {
  PlatformObject* released = base(object);
  if (--released->references_ > 0) return;
  // Taken out before the delete, which destroys the list of items with its object.
  const std::vector<RawRef> held = released->takeHeldReferences();
  delete released;
  --live_;
  for (RawRef item : held) release(item);
}

ValueKind ObjectStore::kindOf(RawRef object) const {
  return object == nullptr ? ValueKind::Other : base(object)->kind();
}

}  // namespace telmon::platform::linux_desktop

#include "model_objects.h"

#include <algorithm>
#include <unordered_map>

#include "apple_model.hpp"
#include "platform/utf_conversion.hpp"

namespace telmon::macos_model {
namespace {

struct Record {
  NSUInteger references = 1;
  bool dead = false;
  bool forever = false;
};

struct Registry {
  std::unordered_map<const void*, Record> records;
  std::vector<id> dead;  // released for the last time, freed when the launch ends
};

// Never destroyed: objects may still be released while the process exits.
Registry& registry() {
  static Registry* const instance = new Registry;
  return *instance;
}

Record& recordOf(id object, const char* call) {
  auto found = registry().records.find((__bridge const void*)object);
  if (found == registry().records.end()) {
    contractBroken(std::string(call) + " of an object the model never made");
  }
  return found->second;
}

std::string classNameOf(id object) { return utf8Of(NSStringFromClass([object class])); }

}  // namespace

void objectMade(id object) { registry().records[(__bridge const void*)object] = Record{}; }

void objectLivesForever(id object) { registry().records[(__bridge const void*)object].forever = true; }

void objectRetained(id object) {
  Record& record = recordOf(object, "retain");
  if (record.forever) return;
  if (record.dead) contractBroken("a " + classNameOf(object) + " was retained after its last release");
  ++record.references;
}

void objectReleased(id object) {
  Record& record = recordOf(object, "release");
  if (record.forever) return;
  if (record.dead) contractBroken("a " + classNameOf(object) + " was released once more than it was retained");
  if (--record.references > 0) return;
  record.dead = true;
  registry().dead.push_back(object);
  [(id<TelmonCounted>)object telmonDied];
}

NSUInteger referencesOf(id object) { return recordOf(object, "retainCount").references; }

std::string utf8Of(NSString* string) {
  if (string == nil) return {};
  std::vector<unichar> units([string length]);
  [string getCharacters:units.data() range:NSMakeRange(0, units.size())];
  return platform::utf16ToUtf8(units);
}

// Frees the dead and names the living (singletons and constants aside).
std::vector<std::string> sweepObjects() {
  Registry& all = registry();
  for (id object : all.dead) {
    all.records.erase((__bridge const void*)object);
    [object dealloc];
  }
  all.dead.clear();
  std::vector<std::string> alive;
  for (const auto& [address, record] : all.records) {
    if (!record.forever) alive.push_back(classNameOf((__bridge id)address));
  }
  std::sort(alive.begin(), alive.end());
  return alive;
}

}  // namespace telmon::macos_model

@implementation TelmonModelObject
TELMON_MODEL_COUNTED
- (void)telmonDied {
}
@end

@implementation TelmonModelString
TELMON_MODEL_COUNTED
+ (instancetype)newWithUnits:(const unichar*)units length:(NSUInteger)length {
  // Not -init: NSString's may go through initializers a subclass would have
  // to provide; the allocated object is all a model string needs.
  TelmonModelString* made = [self alloc];
  made->_units = new std::vector<unichar>(units, units + length);
  return made;
}
+ (instancetype)newWithUTF8:(std::string_view)text {
  const std::vector<std::uint16_t> units = telmon::platform::utf8ToUtf16(text);
  return [self newWithUnits:units.data() length:units.size()];
}
- (NSUInteger)length {
  return _units->size();
}
- (unichar)characterAtIndex:(NSUInteger)index {
  if (index >= _units->size()) telmon::macos_model::contractBroken("a string was read past its end");
  return (*_units)[index];
}
- (void)getCharacters:(unichar*)buffer range:(NSRange)range {
  if (range.location > _units->size() || range.length > _units->size() - range.location) {
    telmon::macos_model::contractBroken("a string was read past its end");
  }
  std::copy_n(_units->data() + range.location, range.length, buffer);
}
- (void)telmonDied {
}
- (void)dealloc {
  delete _units;
  [super dealloc];
}
@end

@implementation TelmonModelArray
TELMON_MODEL_COUNTED
+ (instancetype)newWithItems:(const std::vector<id>&)items {
  TelmonModelArray* made = [self alloc];  // not -init, as for strings
  made->_items = new std::vector<id>(items);
  for (id item : *made->_items) [item retain];
  return made;
}
- (NSUInteger)count {
  return _items->size();
}
- (id)objectAtIndex:(NSUInteger)index {
  if (index >= _items->size()) telmon::macos_model::contractBroken("an array was read past its end");
  return (*_items)[index];
}
// As a CFArray does when it is freed: every item gets its reference back.
- (void)telmonDied {
  std::vector<id> items;
  items.swap(*_items);
  for (id item : items) [item release];
}
- (void)dealloc {
  delete _items;
  [super dealloc];
}
@end

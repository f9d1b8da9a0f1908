// Reference counting of the Linux desktop's platform objects.

#include "platform/linux/platform_objects.hpp"

#include <gtest/gtest.h>

namespace telmon::platform::linux_desktop {
namespace {

// Follows reference counts through an ObjectStore by its count of live objects. A make hands its
// caller one reference, a list takes over the references of the items put into it, and the last
// release of a list releases those items in turn. So one release here takes three live objects to
// none.
TEST(ObjectStore, AListGivesBackItsItemsWhenItGoes) {
  ObjectStore store;
  const RawRef first = store.make(TextContent{"Workspace"});
  const RawRef second = store.make(TextContent{"Console"});
  const RawRef list = store.make(ListContent{{first, second}});
  EXPECT_EQ(store.liveObjects(), 3);
  store.release(list);
  EXPECT_EQ(store.liveObjects(), 0);
}

TEST(ObjectStore, AnItemKeptPastItsListLivesUntilReleased) {
  ObjectStore store;
  const RawRef item = store.make(SizeContent{{478, 60}});
  const RawRef list = store.make(ListContent{{item}});
  // The list holds the item's one reference; this adds a second, so the item is left with one when
  // the list goes.
  store.retain(item);
  store.release(list);
  ASSERT_EQ(store.liveObjects(), 1);
  EXPECT_EQ(store.get<SizeContent>(item)->size.height, 60);
  store.release(item);
  EXPECT_EQ(store.liveObjects(), 0);
  // Objects already given back still count here.
  EXPECT_EQ(store.objectsCreated(), 2);
}

TEST(ObjectStore, ListsOfListsAreGivenBackWhole) {
  ObjectStore store;
  // The nested makes pass their references straight into the lists, so the one release of outer
  // must reach all five objects.
  const RawRef inner = store.make(ListContent{{store.make(TextContent{"a"}), store.make(TextContent{"b"})}});
  const RawRef outer = store.make(ListContent{{inner, store.make(KeyEventContent{36, true})}});
  store.release(outer);
  EXPECT_EQ(store.liveObjects(), 0);
}

TEST(ObjectStore, EachObjectIsOnlyWhatItWasMadeAs) {
  ObjectStore store;
  const RawRef text = store.make(TextContent{"AXTextArea"});
  const RawRef process = store.make(ProcessContent{4242, "resolve"});
  const RawRef element =
      store.make(ElementContent{{}, 4242, Place::Application, {}, std::nullopt, std::nullopt, std::nullopt});
  EXPECT_EQ(store.kindOf(text), ValueKind::Text);
  EXPECT_EQ(store.kindOf(element), ValueKind::Element);
  EXPECT_EQ(store.kindOf(process), ValueKind::Other);
  EXPECT_EQ(store.kindOf(nullptr), ValueKind::Other);
  // Asking for another content type than the object was made with gives null.
  EXPECT_EQ(store.get<ElementContent>(text), nullptr);
  EXPECT_EQ(store.get<BringForwardContent>(process), nullptr);
  EXPECT_EQ(store.get<ProcessContent>(process)->identifier, "resolve");
  for (RawRef object : {text, process, element}) store.release(object);
  EXPECT_EQ(store.liveObjects(), 0);
}

}  // namespace
}  // namespace telmon::platform::linux_desktop

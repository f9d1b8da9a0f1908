// The simulated desktop's reactions: what starts them (a press, or a number
// of reads of one attribute), what they change (show or hide), and when.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "platform/element_queries.hpp"
#include "platform/simulated/desktop_simulation.hpp"
#include "platform/handle.hpp"
#include "support/resolve_desktop.hpp"

namespace telmon::testing {
namespace {

using testing::PrintTo;  // table cases print as their names

using platform::Element;
using platform::Owned;
using simulated::Reaction;
using Trigger = simulated::Reaction::Trigger;
using Effect = simulated::Reaction::Effect;

// A window "w" with children "a" and "b" (titled "A" and "B"), each element
// reachable as the application element of a process of its own.
Desktop twoChildren() {
  Desktop desktop;
  desktop.runningApplications = {{"w", std::nullopt, 1, "w"}, {"a", std::nullopt, 2, "a"}};
  desktop.nodes["w"].children = {"a", "b"};
  setTitle(desktop, "a", "A");
  setTitle(desktop, "b", "B");
  return desktop;
}

// One step of a case: "list" reads w's children and notes their titles,
// "read NODE ATTRIBUTE" reads an attribute, "press NODE", "pause SECONDS".
using Step = std::string;

struct ReactionCase {
  const char* name;
  std::vector<Reaction> reactions;
  std::vector<std::string> hiddenAtStart;
  std::vector<Step> steps;
  std::vector<std::string> lists;  // what each "list" step saw, titles joined
};

class ReactionTest : public ::testing::TestWithParam<ReactionCase> {};

TEST_P(ReactionTest, ChangesTheDesktopAtTheStepItIsDueAndOnce) {
  Desktop desktop = twoChildren();
  desktop.reactions = GetParam().reactions;
  for (const std::string& node : GetParam().hiddenAtStart) desktop.nodes[node].hidden = true;
  simulated::SimulatedPlatform screen(std::move(desktop));
  const auto elementOf = [&](const std::string& node) {
    return Owned<Element>::adopt(screen, screen.createApplicationElement(node == "w" ? 1 : 2));
  };
  std::vector<std::string> lists;
  for (const Step& step : GetParam().steps) {
    std::istringstream words(step);
    std::string verb;
    std::string node;
    words >> verb;
    if (verb == "list") {
      const Owned<Element> window = elementOf("w");
      const platform::ElementList items = platform::children(screen, window);
      std::string titles;
      for (std::size_t index = 0; index < items.size(); ++index) titles += platform::title(screen, items[index]);
      lists.push_back(titles);
    } else if (verb == "read") {
      std::string name;
      words >> node >> name;
      (void)platform::attribute(screen, elementOf(node), name);
    } else if (verb == "press") {
      words >> node;
      screen.performAction(elementOf(node).get(), "AXPress");
    } else {
      double seconds = 0;
      words >> seconds;
      screen.runEventLoopFor(seconds);
    }
  }
  EXPECT_EQ(lists, GetParam().lists);
  EXPECT_EQ(screen.liveObjects(), 0);
}

Reaction onRead(std::string node, std::string attribute, int afterReads, Effect effect, std::string target) {
  return {.source = std::move(node),
          .target = std::move(target),
          .trigger = Trigger::Read,
          .attribute = std::move(attribute),
          .afterReads = afterReads,
          .effect = effect};
}

INSTANTIATE_TEST_SUITE_P(
    Reactions, ReactionTest,
    ::testing::Values(
        // The read that starts a reaction still answers as the desktop was.
        ReactionCase{"HiddenAfterTheFirstRead", {onRead("w", "AXChildren", 1, Effect::Hide, "a")}, {},
                     {"list", "list", "list"}, {"AB", "B", "B"}},
        ReactionCase{"HiddenAfterTheThirdRead", {onRead("w", "AXChildren", 3, Effect::Hide, "b")}, {},
                     {"list", "list", "list", "list"}, {"AB", "AB", "AB", "A"}},
        ReactionCase{"ShownAfterARead", {onRead("w", "AXChildren", 1, Effect::Show, "b")}, {"b"},
                     {"list", "list"}, {"A", "AB"}},
        ReactionCase{"OnlyReadsOfItsAttributeCount", {onRead("w", "AXWindows", 1, Effect::Hide, "a")}, {},
                     {"list", "read w AXTitle", "list"}, {"AB", "AB"}},
        ReactionCase{"OnlyReadsOfItsElementCount", {onRead("a", "AXChildren", 1, Effect::Hide, "a")}, {},
                     {"list", "list"}, {"AB", "AB"}},
        ReactionCase{"FailedReadsCount", {onRead("a", "AXDescription", 2, Effect::Hide, "b")}, {},
                     {"read a AXDescription", "list", "read a AXDescription", "list"}, {"AB", "A"}},
        // Once started, a reaction waits for its looks and its seconds.
        ReactionCase{"ReadThenLooks",
                     {[] {
                       Reaction reaction = onRead("w", "AXChildren", 1, Effect::Hide, "a");
                       reaction.afterLooks = 1;
                       return reaction;
                     }()},
                     {},
                     {"list", "list", "read w AXWindows", "list"},
                     {"AB", "AB", "B"}},
        ReactionCase{"ReadThenSeconds",
                     {[] {
                       Reaction reaction = onRead("w", "AXChildren", 1, Effect::Hide, "a");
                       reaction.afterSeconds = 0.5;
                       return reaction;
                     }()},
                     {},
                     {"list", "pause 0.4", "list", "pause 0.1", "list"},
                     {"AB", "AB", "B"}},
        // Each reaction happens once, in its own turn.
        ReactionCase{"HiddenThenShownAgain",
                     {onRead("w", "AXChildren", 1, Effect::Hide, "a"), onRead("w", "AXChildren", 2, Effect::Show, "a")},
                     {},
                     {"list", "list", "list", "list"},
                     {"AB", "B", "AB", "AB"}},
        // Presses start reactions as before, and may hide too.
        ReactionCase{"HiddenByAPress", {{.source = "a", .target = "b", .effect = Effect::Hide}}, {},
                     {"list", "press a", "list"}, {"AB", "A"}},
        ReactionCase{"ShownByAPress", {{.source = "a", .target = "b"}}, {"b"},
                     {"list", "press a", "list"}, {"A", "AB"}},
        // A delay longer than the virtual clock can count never ends.
        ReactionCase{"DelayBeyondTheClock", {{.source = "a", .target = "b", .afterSeconds = 1e13}}, {"b"},
                     {"press a", "pause 1000000", "list"}, {"A"}},
        // A pause longer than the clock can count runs it to its end.
        ReactionCase{"PauseBeyondTheClock", {{.source = "a", .target = "b", .afterSeconds = 1e12}}, {"b"},
                     {"press a", "pause 1e300", "list", "pause 1e300", "list"}, {"AB", "AB"}}),
    CaseName());

// A refused press starts nothing; one answered "cannot complete" may have
// worked (a menu press answered while its menu tracks) and counts as made.
TEST(Reactions, OnlyAPressThatMayHaveWorkedStartsOne) {
  for (const simulated::ResultCode answer : {simulated::ResultCode{-25200}, simulated::kCannotComplete}) {
    Desktop desktop = twoChildren();
    desktop.nodes["a"].actions["AXPress"] = answer;
    desktop.reactions = {{.source = "a", .target = "b", .effect = Effect::Hide}};
    simulated::SimulatedPlatform screen(std::move(desktop));
    {
      const auto a = Owned<Element>::adopt(screen, screen.createApplicationElement(2));
      EXPECT_EQ(screen.performAction(a.get(), "AXPress"), answer);
    }
    EXPECT_EQ(screen.desktop().nodes.at("b").hidden, answer == simulated::kCannotComplete) << answer;
  }
}

// The application's focused element follows the focus given ("AXFocused"
// written true with success) and the reactions that move it; a write that is
// refused moves nothing and starts no reaction.
TEST(Reactions, TheFocusFollowsWritesAndFocusReactions) {
  simulated::DesktopSimulation desktop([] {
    Desktop d = twoChildren();
    d.nodes["b"].writes["AXFocused"] = -25200;
    d.reactions = {{.source = "a", .target = "w", .trigger = Trigger::Write, .attribute = "AXValue",
                    .effect = Effect::Focus}};
    return d;
  }());
  const auto focus = [&] {
    const ProgrammedRead read = desktop.readAttribute("w", "AXFocusedUIElement");
    return read.value ? std::get<simulated::ElementId>(read.value->content).node : std::to_string(read.code);
  };
  EXPECT_EQ(focus(), "-25212");  // nothing focused yet
  desktop.writeAttribute("a", "AXFocused", Value{true});
  EXPECT_EQ(focus(), "a");
  desktop.writeAttribute("b", "AXFocused", Value{true});
  EXPECT_EQ(focus(), "a");
  desktop.writeAttribute("a", "AXTitle", Value{std::string("A2")});
  EXPECT_EQ(focus(), "a");  // another attribute's write starts nothing
  desktop.writeAttribute("a", "AXValue", Value{std::string("x")});
  EXPECT_EQ(focus(), "w");
  EXPECT_EQ(desktop.readAttribute("b", "AXFocusedUIElement").code, simulated::kAttributeUnsupported);  // not an application
  desktop.setHidden("w", true);
  EXPECT_EQ(focus(), "-25212");  // the focused element went from view
}

}  // namespace
}  // namespace telmon::testing

/*
 * Puts questions to accessible objects over the accessibility bus, many at a time or one by one.
 * Each batch method queues a request together with the function that will read its reply, and
 * returns a ticket. Nothing is sent until the batch's send, whose result gives up the typed answer
 * for that ticket. The client's methods are the same questions, each sent in a batch of one.
 */
#include "platform/linux/atspi/atspi_client.hpp"

namespace telmon::platform::linux_desktop {

namespace {

// AT-SPI's yes to a call that does something; "no" reads as no answer.
bool saidYes(DBusMessage* answer) { return atspi_messages::yes(answer).has_value(); }

// Looks only at whether a reply came, not at what it holds.
bool answered(DBusMessage* answer) { return answer != nullptr; }

// One request in a batch of its own, and its answer.
template <class Add>
auto alone(BusCalls& bus, Peer peer, Add add) {
  // Add queues exactly one question and returns its ticket. The answer is returned by value, since
  // the answers it is looked up in are a temporary that ends with this statement.
  AtspiBatch one(bus, peer);
  const auto asked = add(one);
  return one.send()[asked];
}

}  // namespace

Asked<std::optional<std::string>> AtspiBatch::name(const AccessibleRef& accessible) {
  return add(atspi_messages::getName(accessible), &atspi_messages::name);
}

Asked<std::optional<AtspiRole>> AtspiBatch::role(const AccessibleRef& accessible) {
  return add(atspi_messages::getRole(accessible), &atspi_messages::role);
}

Asked<std::optional<std::uint64_t>> AtspiBatch::states(const AccessibleRef& accessible) {
  return add(atspi_messages::getState(accessible), &atspi_messages::states);
}

Asked<ChildList> AtspiBatch::children(const AccessibleRef& accessible) {
  return add(atspi_messages::getChildren(accessible), &atspi_messages::children);
}

Asked<std::optional<std::string>> AtspiBatch::text(const AccessibleRef& accessible) {
  return add(atspi_messages::getText(accessible), &atspi_messages::text);
}

Asked<std::optional<Size>> AtspiBatch::size(const AccessibleRef& accessible) {
  return add(atspi_messages::getExtents(accessible), &atspi_messages::size);
}

Asked<std::optional<std::vector<std::string>>> AtspiBatch::actionNames(const AccessibleRef& accessible) {
  return add(atspi_messages::getActions(accessible), &atspi_messages::actionNames);
}

// False covers both a refusal and a missing reply, so it does not prove that the action was not
// carried out.
Asked<bool> AtspiBatch::doAction(const AccessibleRef& accessible, int index) {
  return add(atspi_messages::doAction(accessible, index), &saidYes);
}

Asked<bool> AtspiBatch::grabFocus(const AccessibleRef& accessible) {
  return add(atspi_messages::grabFocus(accessible), &saidYes);
}

Asked<bool> AtspiBatch::setText(const AccessibleRef& accessible, const std::string& text) {
  return add(atspi_messages::setTextContents(accessible, text), &saidYes);
}

Asked<ChildList> AtspiBatch::desktopChildren() {
  return add(atspi_messages::getDesktopChildren(), &atspi_messages::children);
}

// The same request as desktopChildren with another reader: a desktop without children still counts
// as answered, which an empty list could not tell.
Asked<bool> AtspiBatch::desktopAnswered() { return add(atspi_messages::getDesktopChildren(), &answered); }

Asked<std::optional<ProcessId>> AtspiBatch::processId(const AccessibleRef& application) {
  return add(atspi_messages::getProcessId(application), &atspi_messages::processId);
}

// The queue is moved out and left empty, so a later send on this batch does not repeat these
// calls. One peer holds for the whole batch.
AtspiAnswers AtspiBatch::send() { return AtspiAnswers(callTogether(bus_, peer_, std::exchange(calls_, {}))); }

std::optional<std::string> AtspiClient::name(const AccessibleRef& accessible) {
  return alone(bus_, Peer::Application, [&](AtspiBatch& one) { return one.name(accessible); });
}

std::optional<AtspiRole> AtspiClient::role(const AccessibleRef& accessible) {
  return alone(bus_, Peer::Application, [&](AtspiBatch& one) { return one.role(accessible); });
}

std::optional<std::uint64_t> AtspiClient::states(const AccessibleRef& accessible) {
  return alone(bus_, Peer::Application, [&](AtspiBatch& one) { return one.states(accessible); });
}

std::optional<std::string> AtspiClient::text(const AccessibleRef& accessible) {
  return alone(bus_, Peer::Application, [&](AtspiBatch& one) { return one.text(accessible); });
}

std::optional<Size> AtspiClient::size(const AccessibleRef& accessible) {
  return alone(bus_, Peer::Application, [&](AtspiBatch& one) { return one.size(accessible); });
}

std::optional<std::vector<std::string>> AtspiClient::actionNames(const AccessibleRef& accessible) {
  return alone(bus_, Peer::Application, [&](AtspiBatch& one) { return one.actionNames(accessible); });
}

bool AtspiClient::doAction(const AccessibleRef& accessible, int index) {
  return alone(bus_, Peer::Application, [&](AtspiBatch& one) { return one.doAction(accessible, index); });
}

// Questions about the desktop go to the registry, those about an object to the application holding
// it, hence the different peer here.
ChildList AtspiClient::desktopChildren() {
  return alone(bus_, Peer::Registry, [](AtspiBatch& one) { return one.desktopChildren(); });
}

bool AtspiClient::desktopAnswered() {
  return alone(bus_, Peer::Registry, [](AtspiBatch& one) { return one.desktopAnswered(); });
}

}  // namespace telmon::platform::linux_desktop

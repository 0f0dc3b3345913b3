/*
 * Drives the shared VirtualChannelHandler from both ends without a connection. The fixture
 * installs a sender that records outgoing bytes, and receive() hands the handler messages built as
 * an agent would send them. Results are read from the recorded sends, the calls logged by
 * RecordingSession, global flags, or a Receiver registered for a message code. takeSent() empties
 * its log, so a later check sees only what came after it.
 */
#include <gmock/gmock.h>

#include <thread>

#include "support/recording_session.h"
#include "support/scripted_agent.h"

namespace zerb::test {
namespace {

using namespace std::string_literals;
using testing::ElementsAre;
using testing::IsEmpty;
using Texts = std::vector<std::string>;

std::string request(int code, const std::string& body = {}) {
  return channelMessage(0x5A455242, code, body);
}

struct Receiver : VCListDelegate,
                  VCMovieDelegate,
                  VCGetRawFileInfoDelegate,
                  VCGetRawFileDataDelegate,
                  VCGetPrintersDelegate {
  void recvArray(std::vector<ListRow> rows) override {
    std::string text = "rows";
    // A name prints as its text, as "null" when isNull is set and as "-" otherwise, so
    // {"FN":null,"FT":[]} gives "null/0" and {"FN":5} gives "-/0".
    for (const ListRow& row : rows)
      text += " " + row.name.text.value_or(row.name.isNull ? "null" : "-") + "/" +
              std::to_string(row.type);
    calls.push_back(text);
  }
  void updateView() override { calls.push_back("icon"); }
  void launchMoviePlayer(const MovieStream& stream, int32_t) override {
    calls.push_back(stream.playable ? "play " + stream.url : "unplayable");
  }
  void receiveRawFileInfo(const VCRawFileInfo& info) override {
    calls.push_back("size " + std::to_string(info.dataSize));
  }
  void receiveRawFileData(const VCRawFileData& data) override {
    calls.push_back("chunk " + std::string(asText(data.chunkData)));
  }
  void receivePrinterNames(const Texts& names) override {
    calls.push_back("printers " + std::to_string(names.size()));
  }
  void receivePrintingResult(int status) override {
    calls.push_back("status " + std::to_string(status));
  }

  Texts calls;
};

class AgentChannel : public testing::Test {
 protected:
  AgentChannel() {
    // Each call adds one entry, so a test can see where one send ends and the next begins. The
    // lambda takes no lock: the two-thread test needs the handler to call it from one thread at a
    // time.
    setAgentSender([this](ByteSpan bytes) {
      sends_.emplace_back(asText(bytes));
      return 0;
    });
  }
  // The sender captures `this`, so it has to be detached before `sends_` is destroyed.
  ~AgentChannel() override { setAgentSender(nullptr); }

  void receive(int code, const std::string& body = {}) {
    channel_.handleIncomingVirtualChannelCommands(asBytes(channelMessage(0, code, body)));
  }
  std::string takeSent() {
    std::string all;
    for (const std::string& bytes : std::exchange(sends_, {})) all += bytes;
    return all;
  }

  VirtualChannelHandler& channel_ = VirtualChannelHandler::sharedInstance();
  RecordingSession session_;
  Texts sends_;
};

TEST_F(AgentChannel, RequestsHaveTheirWireForm) {
  // An empty expected string means that nothing may be sent: "a.bc" goes out, the shorter "a.b"
  // does not. Numbers are little-endian, so scrolling by 1 and -2 gives 01 00 fe ff. The search
  // lengths count UTF-8 bytes: 2 for "é" and 3 for "D:\".
  const std::pair<std::function<void()>, std::string> cases[] = {
      {[] { VC_sendURLChange("a.bc"); }, request(1, "a.bc")},
      {[] { VC_sendURLChange("a.b"); }, ""},
      {[] { VC_requestBookmarks(""); }, request(7)},
      {[] { VC_requestHistory(); }, request(8, le32(9))},
      {[] { VC_sendScrollCoordinates(kAgentMarker, 1, -2); }, request(9, "\1\0\xfe\xff"s)},
      {[] { VC_toggleServerApp(kAgentMarker, true); }, request(11)},
      {[] { VC_fileExplore(std::nullopt, kFirstPage); }, request(16)},
      {[] { VC_fileExplore("C:", kNextPage); }, request(16, le32(1) + le32(2) + "C:")},
      {[] { VC_fileExplore(std::nullopt, kOpenItem); }, ""},
      {[] { VC_requestStartMenu(std::nullopt, kOpenItem); }, request(23)},
      {[] { VC_requestStartMenu("a.lnk", kOpenItem); }, request(24, "a.lnk")},
      {[] { VC_fileSearch("D:\\", "é", 0); }, request(25, le32(0) + le32(2) + le32(3) + "éD:\\")},
      {[] { VC_requestRawFileInfo("C:\\\"a\"\n", 5); },
       request(39, R"({"filename":"C:\\\"a\"\u000a","chunksize":5})")},
      {[] { VC_requestRawFileData(-3, 4); }, request(43, R"({"TransId":-3,"ChunkId":4})")},
      {[] { VC_requestPrintFile("\\\\s\\p", "é"); },
       request(45, R"({"PrinterName":"\\\\s\\p","FileName":"é"})")},
  };
  for (const auto& [send, expected] : cases) {
    send();
    EXPECT_EQ(takeSent(), expected);
  }

  // The message sent after sequence number 2147483647 carries 1, so the counter starts again
  // instead of overflowing.
  channel_.set_seqID(2147483647);
  EXPECT_EQ(channel_.VC_sendString(CLIENT_VIDEOSTOP, "no_url_needed"), 1);
  EXPECT_THAT(sends_, ElementsAre(le32(1) + le32(41) + le32(13), "no_url_needed"));

  sends_.clear();
  gConnectedFlag = false;
  EXPECT_EQ(VC_requestServerLogOff(), -1);
  EXPECT_THAT(sends_, IsEmpty());
}

TEST_F(AgentChannel, TwoSendersNeverPartAHeaderFromItsBody) {
  std::jthread other([] {
    for (int i = 0; i < 2000; ++i) VC_getIcon(17);
  });
  for (int i = 0; i < 2000; ++i) VC_showWindow(22);
  // The other thread must have finished before `sends_` is read.
  other.join();
  // Sends alternate between header and body. Bytes 4 to 7 of a header hold the message code, and
  // both calls above pass their own code as the argument, so a header for 17 followed by a body of
  // 22 would fail here.
  for (size_t i = 0; i < sends_.size(); i += 2) ASSERT_EQ(sends_[i].substr(4, 4), sends_[i + 1]);
}

TEST_F(AgentChannel, GreetsOnlyAnAgentThatIsNewEnough) {
  const std::string clientInit = request(20, "\2\0\0\0\0\0"s);
  // Six bytes hold three 16-bit numbers. Version 1.9.9 gets no answer, while a major number of 2
  // gets the greeting even when an upgrade is demanded. The two-byte body is too short to be a
  // version; coming last, it must leave 2.0.0 in place.
  const std::tuple<std::string, bool, std::string> cases[] = {
      {"\1\0\x09\0\x09\0"s, true, ""},
      {"\2\0\xff\xff\0\0"s, true, clientInit},
      {"\2\0\0\0\0\0"s, false, clientInit},
      {"\1\0"s, false, ""},
  };
  for (const auto& [version, mustUpgrade, answer] : cases) {
    receive(SERVER_INIT_CLIENT, version);
    EXPECT_TRUE(session_.agentDetected);
    EXPECT_EQ(session_.mustUpgrade, mustUpgrade);
    EXPECT_EQ(takeSent(), answer);
    EXPECT_THAT(session_.takeCalls(), ElementsAre("toggle"));
  }
  EXPECT_EQ(gAgentVersion, (AgentVersion{2, 0, 0}));
}

TEST_F(AgentChannel, NotificationsActOnlyInTheirMode) {
  // The same batch runs in both modes. The URL of 32767 bytes, the page sizes with a negative or
  // absent second number and the rectangle of one number leave no call in either.
  const auto notify = [this] {
    receive(SERVER_CURRENT_URL, "http://a/");
    receive(SERVER_CURRENT_URL, std::string(32767, 'x'));
    receive(SERVER_PAGE_TITLE, "A");
    receive(SERVER_PAGE_INFO, le32(100) + le32(900));
    receive(SERVER_PAGE_INFO, le32(100) + le32(-1));
    receive(SERVER_PAGE_INFO, le32(100));
    receive(SERVER_WINDOW_RECT, le32(1) + le32(2) + le32(3) + le32(4));
    receive(SERVER_WINDOW_RECT, le32(1));
    receive(SERVER_TEXT_FOCUS);
    return session_.takeCalls();
  };
  EXPECT_THAT(notify(), ElementsAre("zoom 1..4", "focus"));
  session_.application = kBrowserApplication;
  EXPECT_THAT(notify(), ElementsAre("url http://a/", "title A", "page 100x900", "focus"));

  receive(CLIENT_SHOW_BROWSER);
  EXPECT_EQ(gServerVCResponse, kBrowserApplication);
  receive(CLIENT_SHOW_DESKTOP);
  receive(CLIENT_SHOW_DESKTOP);
  EXPECT_THAT(session_.takeCalls(), ElementsAre("toolbar", "reset size", "toolbar", "toolbar"));
  EXPECT_EQ(gDeskAppShowing, kDesktopApplication);

  receive(CLIENT_GETCAPABILITIES, "\1\0\0"s);
  // This body has the opposite first two bytes. The flags checked below match the three-byte body
  // before it, so the four-byte one must be ignored.
  receive(CLIENT_GETCAPABILITIES, "\0\1\1\1"s);
  receive(CLIENT_GETTSPOLICY, R"({"drivemapenabled":"1"})");
  receive(CLIENT_GETTSPOLICY, "[]");
  EXPECT_TRUE(gIsLogoffAllowed && !gIsRebootAllowed);
  EXPECT_TRUE(isGHostSupportDownload && !isGHostSupportPrint);

  channel_.VC_setRemoteViewObj(nullptr);
  receive(CLIENT_SHOW_BROWSER);
  EXPECT_EQ(gServerVCResponse, kDesktopApplication);
}

TEST_F(AgentChannel, RepliesOfTheWrongShapeAreHarmless) {
  // A list reply that can't be parsed still reports an empty list, even for 200,000 nested
  // brackets, and entries of the wrong type are skipped. A size above 32 bits is kept, but 1e300
  // drops the reply. In code 43 the third number is the chunk length: 2 takes "ab" from "abc",
  // while 4 and -1 are refused because they don't fit the data.
  const std::tuple<int, std::string, Texts> cases[] = {
      {16, R"([{"FN":"a","FT":"3"},7,{"FN":null,"FT":[]},{"FN":5}])", {"rows a/3 null/0 -/0"}},
      {16, R"({"FN":"a"})", {"rows"}},
      {16, std::string(200'000, '['), {"rows"}},
      {7, "", {}},
      {8, "[" + std::string(32765, ' ') + "]", {}},
      {17, "1234567", {}},
      {39, R"({"TransId":1,"Size":5000000000,"Chunks":9})", {"size 5000000000"}},
      {39, R"({"TransId":1,"Size":1e300,"Chunks":9})", {}},
      {39, "[1]", {}},
      {40, R"([{"Status":0,"URL":"m/1","FILE":"/etc/passwd"}])", {"play m/1"}},
      {40, R"([{"Status":0,"FILE":"/etc/passwd"}])", {"unplayable"}},
      {40, "[3]", {"unplayable"}},
      {43, le32(1) + le32(0) + le32(2) + "abc", {"chunk ab"}},
      {43, le32(1) + le32(0) + le32(4) + "abc", {}},
      {43, le32(1) + le32(0) + le32(-1) + "abc", {}},
      {44, R"([{"PrinterName":"p"},{},4])", {"printers 1"}},
      {45, R"({"PrintStatus":-2})", {"status -2"}},
  };
  for (const auto& [code, body, calls] : cases) {
    Receiver receiver;
    channel_.setDelegateForVCType(&receiver, code);
    receive(code, body);
    // The header counts the added space, which is then withheld: "[1]" is announced as 4 bytes but
    // only 3 arrive. Such a message must add no call.
    const std::string cutShort = channelMessage(0, code, body + " ");
    channel_.handleIncomingVirtualChannelCommands(asBytes(cutShort).first(cutShort.size() - 1));
    EXPECT_EQ(receiver.calls, calls) << code << " " << body.substr(0, 60);
  }
}

TEST_F(AgentChannel, TheLastHistoryIsKeptForEveryHistoryList) {
  receive(CLIENT_GETHISTORY, R"([{"title":"a","FT":9}])");
  receive(CLIENT_GETHISTORY, "");
  ASSERT_EQ(channel_.historyArray().size(), 1u);
  EXPECT_EQ(channel_.historyArray()[0].title.text, "a");

  Receiver list;
  channel_.expectListReply(&list, CLIENT_GETHISTORY);
  receive(CLIENT_GETHISTORY, R"([{"title":"b"},{"title":"c"}])");
  EXPECT_THAT(list.calls, ElementsAre("rows -/0 -/0"));
  EXPECT_EQ(channel_.historyArray().size(), 2u);
}

TEST_F(AgentChannel, AListReplyReachesOnlyTheListThatAsked) {
  TestClock clock;
  Receiver parent;
  auto closed = std::make_unique<Receiver>();
  // Replies are matched to expectations in order. The first belongs to the destroyed list and must
  // be dropped, not passed on to `parent`; the second is for `parent`; the third has no
  // expectation left.
  channel_.expectListReply(closed.get(), 16);
  channel_.expectListReply(&parent, 16);
  channel_.setDelegateForVCType(closed.get(), 16);
  closed.reset();
  for (const char* name : {"closed", "parent", "unasked"})
    receive(16, R"([{"FN":")"s + name + R"("}])");
  EXPECT_THAT(parent.calls, ElementsAre("rows parent/0"));

  // A request that was never answered does not shift all later replies.
  Receiver unanswered;
  channel_.expectListReply(&unanswered, 16);
  // After 31 seconds the pending expectation has lapsed. Otherwise the next reply would still go
  // to `unanswered`, which is first in the queue.
  clock.advance(31s);
  channel_.expectListReply(&parent, 16);
  receive(16, "[]");
  EXPECT_THAT(unanswered.calls, IsEmpty());
  EXPECT_EQ(parent.calls.back(), "rows");
}

}  // namespace
}  // namespace zerb::test

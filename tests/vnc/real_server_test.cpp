#include <gmock/gmock.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>

#include "base/bytes.h"
#include "desktop/connection_flags.h"
#include "desktop/input_ring.h"
#include "support/desktop_servers.h"
#include "support/scripted_server.h"
#include "vnc/running_client.h"

namespace zerb::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using Kind = DesktopEvent::Kind;

// Odd sides leave partial tiles at both edges. Only eight bytes of the password count.
const VncOptions kServer{.width = 403, .height = 301, .password = "p\xC3\xA4ssw0r"};
const std::string kLongPassword = kServer.password + "ignored";

// Passes a session on, but offers the server only one encoding besides CopyRect.
ScriptedServer::Script offerOnly(int32_t encoding, uint16_t serverPort) {
  return [=](Peer& client) {
    Peer server = Peer::connectTo(serverPort);
    std::jthread downstream([&] {
      for (std::string bytes; !(bytes = server.readSome()).empty();) client.write(bytes);
    });
    for (const size_t size : {12, 16, 1, 20}) server.write(client.read(size));
    client.read(28);
    server.write(asText(ByteWriter().u16le(2).u16be(2).i32be(encoding).i32be(1).span()));
    for (std::string bytes; !(bytes = client.readSome()).empty();) server.write(bytes);
    server.hangUp();
  };
}

void expectSamePicture(XDesktop& desktop, const RunningClient& client) {
  std::string difference;
  EXPECT_TRUE(waitUntil([&] {
    difference = desktop.difference(client.surface().snapshot());
    return difference.empty();
  })) << difference;
}

// The encoding of the first rectangle, which follows the desktop's name and the update's header.
int32_t firstEncoding(const std::string& fromServer) {
  ByteReader in(asBytes(fromServer));
  in.skip(12);
  if (in.u32be() == 2) in.skip(16 + 4);  // the challenge and the result
  in.skip(4 + 16);
  in.skip(in.u32be() + 4 + 8);
  return in.i32be();
}

// What the client sent after its start, which ends with its first encodings.
std::string afterTheStart(const std::string& fromClient) {
  const std::string encodings(
      asText(*fromHex("02 00 0006 00000010 00000005 00000006 00000002 00000001 00000000")));
  const size_t start = fromClient.find(encodings);
  EXPECT_NE(start, std::string::npos);
  return start == std::string::npos ? "" : fromClient.substr(start + encodings.size());
}

// Shows noise, the busiest picture, before a session and during it, then ends the server. Returns
// what the session logged before the end, and leaves the log of its end in the log. The colours are
// exact in RGB555, so they come through the same however a server rounds.
std::string followNoiseToTheEnd(Server& server, XDesktop& desktop, const TcpTap& link) {
  desktop.paint(noisyPicture(desktop.width(), desktop.height()));
  RunningClient client(link.port());
  expectSamePicture(desktop, client);
  desktop.paint(noisyPicture(desktop.width(), desktop.height(), 2));
  expectSamePicture(desktop, client);
  std::string logged = gRDP_Err_String();
  server.kill();
  EXPECT_TRUE(client.ends());
  return logged;
}

// The processes of the group that `member` belongs to.
std::set<pid_t> groupOf(pid_t member) {
  const pid_t leader = getpgid(member);
  std::set<pid_t> group;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const pid_t pid = atoi(entry.path().filename().c_str());
    if (pid > 0 && getpgid(pid) == leader) group.insert(pid);
  }
  return group;
}

// The processes that made the System V shared-memory segments that the system still holds.
std::vector<pid_t> segmentCreators() {
  std::ifstream table("/proc/sysvipc/shm");
  std::string header;
  std::getline(table, header);
  std::vector<pid_t> creators;
  for (std::string key, id, permissions, size; table >> key >> id >> permissions >> size;) {
    pid_t creator = 0;
    table >> creator;
    creators.push_back(creator);
    table.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
  }
  return creators;
}

void tap(uint16_t type, uint16_t code, uint16_t flags = 0) {
  bufferedInputs.push({type, flags, code});
  bufferedInputs.push({type, static_cast<uint16_t>(flags | kKeyReleased), code});
}

class VncEncoding : public testing::TestWithParam<int32_t> {};

TEST_P(VncEncoding, TheSurfaceFollowsTheServersScreen) {
  VncServer server(kServer);
  XDesktop& desktop = server.desktop();
  desktop.paint(desktopPicture(kServer.width, kServer.height));
  TcpTap recorded(server.port());
  ScriptedServer narrowed(offerOnly(GetParam(), recorded.port()));
  RunningClient client(narrowed.port(), kLongPassword);
  expectSamePicture(desktop, client);
  EXPECT_EQ(firstEncoding(recorded.fromServer()), GetParam());

  desktop.paint(noisyPicture(kServer.width, kServer.height));
  const auto window = desktop.showWindow(noisyPicture(150, 120, 2), 30, 40);
  expectSamePicture(desktop, client);

  desktop.moveWindow(window, 51, 47);
  expectSamePicture(desktop, client);
  const Bytes copyRect = *fromHex("0033 002f 0096 0078 00000001 001e 0028");
  EXPECT_NE(recorded.fromServer().find(asText(copyRect)), std::string::npos);
  EXPECT_FALSE(gRDP_Err_Flag) << gRDP_Err_String();
}

INSTANTIATE_TEST_SUITE_P(RawRreHextileZrle, VncEncoding, testing::Values(0, 2, 5, 16));

TEST(VncSession, ZrleThatCannotBeDecodedIsLeftOutAndTheSessionGoesOn) {
  X11vncServer server;
  TcpTap recorded(server.port());
  EXPECT_EQ(followNoiseToTheEnd(server, server.desktop(), recorded), "");
  // The end is not blamed on ZRLE, which the session got over.
  EXPECT_EQ(gRDP_Err_String(), "VNC Session Disconnected: 01");
  EXPECT_EQ(firstEncoding(recorded.fromServer()), 16);
  // The other encodings in their order, and a request for the whole desktop.
  const Bytes withoutZrle = *fromHex(
      "02 00 0005 00000005 00000006 00000002 00000001 00000000  03 00 0000 0000 0280 01e0");
  EXPECT_NE(afterTheStart(recorded.fromClient()).find(asText(withoutZrle)), std::string::npos);
}

TEST(VncSession, ZrleThatDecodesStaysInUse) {
  VncServer server;
  TcpTap recorded(server.port());
  EXPECT_EQ(followNoiseToTheEnd(server, server.desktop(), recorded), "");
  EXPECT_EQ(firstEncoding(recorded.fromServer()), 16);
  // Only requests for updates follow the encodings.
  const std::string requests = afterTheStart(recorded.fromClient());
  for (size_t at = 0; at < requests.size(); at += 10) EXPECT_EQ(requests[at], '\3') << at;
}

TEST(VncSession, AWrongPasswordIsLoggedAndDrawsNothing) {
  VncServer server(kServer);
  RunningClient client(server.port(), "wrong");
  ASSERT_TRUE(client.ends());
  EXPECT_EQ(gRDP_Err_String(), "VNC: authentication failed: 1\n");
  EXPECT_FALSE(client.surface().isShown());
  EXPECT_THAT(client.surface().snapshot(), ElementsAre(0));
}

TEST(VncSession, KeysClicksAndWheelStepsArrive) {
  VncServer server;
  XDesktop& desktop = server.desktop();
  RunningClient client(server.port());
  ASSERT_TRUE(client.showsDesktop());

  bufferedInputs.push({kInputScanCode, 0, 42});
  tap(kInputScanCode, 30);
  bufferedInputs.push({kInputScanCode, kKeyReleased, 42});
  tap(kInputScanCode, 43);
  tap(kInputUnicode, 0xE9);
  tap(kInputScanCode, 72, kKeyExtended);
  tap(kInputUnicode, '\n');
  bufferedInputs.push({kInputMouse, kMouseButton2 | kMousePressed, 321, 123});
  bufferedInputs.push({kInputMouse, kMouseButton2, 321, 123});
  for (int step = 0; step < 3; ++step) bufferedInputs.push({kInputWheel, 0, kWheelDown});

  ASSERT_TRUE(waitUntil([&] { return desktop.events(Kind::ButtonUp).size() == 4; }));
  EXPECT_THAT(desktop.keysPressed(), ElementsAre(0x41, 0x5C, 0xE9, 0xFF52, 0xFF0D));
  std::vector<uint32_t> buttons;
  for (const DesktopEvent& click : desktop.events(Kind::ButtonDown)) {
    buttons.push_back(click.code);
    EXPECT_EQ(std::pair(click.x, click.y), std::pair(321, 123));
  }
  EXPECT_THAT(buttons, ElementsAre(3, 5, 5, 5));
}

TEST(VncSession, InputMeantForOneSessionNeverReachesTheNext) {
  VncServer server;
  XDesktop& desktop = server.desktop();
  {
    RunningClient first(server.port());
    ASSERT_TRUE(first.showsDesktop());
    bufferedInputs.push({kInputScanCode, 0, 42});
    bufferedInputs.push({kInputMouse, kMouseButton1 | kMousePressed, 5, 5});
    ASSERT_TRUE(waitUntil([&] { return !desktop.events(Kind::ButtonDown).empty(); }));
  }
  tap(kInputScanCode, 45);
  desktop.clearEvents();

  RunningClient second(server.port());
  ASSERT_TRUE(second.showsDesktop());
  bufferedInputs.push({kInputMouse, kMouseMove, 9, 9});
  tap(kInputScanCode, 30);
  ASSERT_TRUE(waitUntil([&] { return !desktop.typedText().empty(); }));
  EXPECT_EQ(desktop.typedText(), "a");
  EXPECT_TRUE(desktop.events(Kind::ButtonDown).empty());
}

TEST(VncSession, StalledMidRectangleItStillSendsInputAndDisconnectsAtOnce) {
  VncServer server;
  XDesktop& desktop = server.desktop();
  desktop.paint(noisyPicture(640, 480));
  TcpTap link(server.port());
  link.stallServerAfter(5000);
  RunningClient client(link.port());
  ASSERT_TRUE(client.showsDesktop());
  ASSERT_TRUE(waitUntil([&] { return link.fromServer().size() == 5000; }));

  tap(kInputScanCode, 30);
  EXPECT_TRUE(waitUntil([&] { return desktop.typedText() == "a"; }));
  vnc_disconnect();
  EXPECT_TRUE(client.ends());
  EXPECT_FALSE(gSocketOpenFlag);
  EXPECT_TRUE(waitUntil([&] { return link.openConnections() == 0; }));
}

TEST(VncSession, EndsWhenTheServerDiesOrRefuses) {
  VncServer server;
  {
    RunningClient client(server.port());
    ASSERT_TRUE(client.showsDesktop());
    server.kill();
    ASSERT_TRUE(client.ends());
    EXPECT_THAT(gRDP_Err_String(), HasSubstr("VNC"));
  }
  RunningClient refused(server.port());
  EXPECT_TRUE(refused.ends());
  EXPECT_FALSE(gRDP_Err_Flag);
}

// The system keeps a segment that nothing holds until it restarts, so each leaked one adds up.
TEST(X0vncSession, AKilledServerLeavesNoSharedMemoryAfterReadingTheScreen) {
  X0vncServer server;
  XDesktop& desktop = server.desktop();
  desktop.paint(desktopPicture(desktop.width(), desktop.height()));
  std::set<pid_t> group;
  {
    RunningClient client(server.port());
    expectSamePicture(desktop, client);
    group = groupOf(server.pid());
    server.kill();
    EXPECT_TRUE(client.ends());
  }
  ASSERT_TRUE(group.contains(server.pid()));
  std::vector<pid_t> leftByTheServer;
  std::ranges::copy_if(segmentCreators(), std::back_inserter(leftByTheServer),
                       [&](pid_t creator) { return group.contains(creator); });
  EXPECT_THAT(leftByTheServer, IsEmpty());
}

}  // namespace
}  // namespace zerb::test

// Device redirection: the handshake, the announcements and the server's requests.
#include <sys/socket.h>
#include <unistd.h>

#include "base/text.h"
#include "channel_test.h"

namespace zerb::test {
namespace {

using namespace channels;

// Plays the server on the device channel, from the handshake and the announcements to requests on
// open files. FakeDevices is both the hooks and the backend: it notes some of the calls and
// returns whatever status the test has set. request() sends one request and returns the answers
// given at once, while those that depend on a descriptor appear in completions() after pollOnce().
// Tests of reading, writing or closing begin with startWithOpenFiles(), because the channel
// accepts only file ids that the backend has opened.
enum Major { kCreate = 0, kClose = 2, kRead, kWrite, kQuery, kSet, kDirectory = 12, kControl = 14 };

// A printer (device 0) and a disk (device 1), whose files are all one end of a socket pair.
class FakeDevices : public ChannelHooks, public DeviceBackend {
 public:
  // Data written to farEnd makes file readable, so a test decides when a pending read can go on.
  FakeDevices() {
    int ends[2];
    socketpair(AF_UNIX, SOCK_STREAM, 0, ends);
    file.reset(ends[0]);
    farEnd.reset(ends[1]);
  }

  DeviceBackend* devio(DeviceType) override { return this; }
  // The same 7 as in the printer of enumerate(), whose announcement carries the flag 2 of a
  // default printer.
  int client_default_printer() override { return 7; }

  void enumerate(std::vector<rdpdr_device>& devices) override {
    devices.push_back({DeviceType::Printer, "PRN1", 7, "", {"D", "Pr", {0xAA}}});
    devices.push_back({DeviceType::Disk, "HOME", 0, "/d"});
  }
  DeviceStatus create(rdpdr_device& device, const CreateRequest& request) override {
    calls.push_back(stringPrintf("create %x %x %x %x %s", request.desiredAccess,
                                 request.sharedAccess, request.disposition, request.options,
                                 request.path.c_str()));
    // Both devices get the same descriptor, and its number is the file id that the server sees.
    device.handle = file.get();
    return kStatusSuccess;
  }
  // Gives one byte however much is asked for; the size it notes shows how far the channel has
  // limited the request.
  DeviceStatus read(rdpdr_device&, MutableByteSpan to, uint32_t offset, size_t& count) override {
    calls.push_back(stringPrintf("read %zu at %u", to.size(), offset));
    to[0] = 0x5A;
    count = 1;
    return status;
  }
  DeviceStatus write(rdpdr_device&, ByteSpan data, uint32_t, size_t& count) override {
    count = data.size();
    return status;
  }
  // Returns the input as the reply, so the test chooses the size of the reply.
  DeviceStatus control(rdpdr_device&, uint32_t, ByteSpan input, ByteWriter& reply) override {
    reply.bytes(input);
    return status;
  }
  DeviceStatus disk_query_directory(rdpdr_device&, uint32_t, const std::string& pattern,
                                    ByteWriter&) override {
    calls.push_back("list " + pattern);
    return status;
  }
  DeviceStatus disk_notify_change_directory(rdpdr_device&, uint32_t) override { return status; }

  UniqueFd file;
  UniqueFd farEnd;
  // What the calls after create() return. With kStatusPending the channel has to finish reads and
  // writes itself, on the descriptor.
  DeviceStatus status = kStatusSuccess;
  std::vector<std::string> calls;
};

// The values A to D differ, so fields read in the wrong order would show in the call that create()
// notes. The length counts bytes and includes the final zero, so an empty path has length 2.
Bytes createOf(std::string_view path) {
  const Bytes units = toUtf16le(path) + hex("0000");
  ByteWriter out;
  out.u32le(0xA).zeros(12).u32le(0xB).u32le(0xC).u32le(0xD);
  return out.u32le(uint32_t(units.size())).bytes(units).take();
}

// Unlike in createOf(), the path has no final zero. The fields before it take 4 + 1 + 4 + 23 = 32
// bytes.
Bytes queryOf(std::string_view path) {
  const Bytes units = toUtf16le(path);
  return ByteWriter().u32le(3).u8(1).u32le(uint32_t(units.size())).zeros(23).bytes(units).take();
}

// Also 32 bytes, and used for reads, writes and controls alike. For a control the first number is
// the room for the reply.
Bytes range(uint32_t length, uint32_t offset = 0) {
  return ByteWriter().u32le(length).u64le(offset).zeros(20).take();
}

class Devices : public ChannelTest {
 protected:
  using Answers = std::vector<std::string>;

  // fake belongs to this class and is destroyed before the base's layer, which still refers to it,
  // so the layer has to go first.
  ~Devices() override { layer.reset(); }

  void startWithOpenFiles() {
    gChannelSwitches.EnableMapDisk = true;
    start(fake);
    // Success, the descriptor as file id, and one more byte of reply.
    const std::string opened = stringPrintf("1: 0 %d 00", fake.file.get());
    EXPECT_THAT(request(0, 1, kCreate, createOf("")), ElementsAre(opened));
    EXPECT_THAT(request(1, 1, kCreate, createOf("\\docs\\é")), ElementsAre(opened));
    // Backslashes have become slashes and the UTF-16 path is UTF-8 again.
    EXPECT_EQ(fake.calls.back(), "create a b c d /docs/é");
    fake.calls.clear();
  }

  // Each as "completion id: status result reply".
  Answers completions() {
    Answers answers;
    for (const Chunk& chunk : sentChunks()) {
      ByteReader in(chunk.data);
      EXPECT_EQ(in.text(4), "rDCI");
      in.skip(4);
      const std::array<uint32_t, 3> words = {in.u32le(), in.u32le(), in.u32le()};
      // Status in hexadecimal, result in decimal: "2: 0 3 68656c" is request 2, successful, with 3
      // bytes. Without a reply the text ends in a space, which trim() removes.
      answers.emplace_back(trim(
          stringPrintf("%u: %x %u %s", words[0], words[1], words[2], toHex(in.rest()).c_str())));
    }
    return answers;
  }

  Answers request(uint32_t device, uint32_t completionId, uint32_t major, ByteSpan parameters = {},
                  uint32_t minor = 0) {
    ByteWriter out;
    out.text("rDRI").u32le(device).i32le(fileId).u32le(completionId).u32le(major).u32le(minor);
    receive("rdpdr", out.bytes(parameters).span());
    return completions();
  }

  FakeDevices fake;
  // Sent with every request. A test may change it to name a file that was not opened.
  int fileId = fake.file.get();
};

TEST_F(Devices, HandshakeOffersNothing) {
  // 0x18 = 24 bytes: the 11 characters of the name in UTF-16 and a final zero. To the old server,
  // of minor version 5, the client sends an id of its own instead of repeating the 7.
  const std::string name =
      "72444e43 01000000 00000000 18000000" + toHex(toUtf16le("tessaravund")) + "0000";
  start();
  expectExchanges(
      "rdpdr",
      {
          {"announce", "72446e49 0100 0c00 07000000", {"72444343 0100 0c00 07000000", name}},
          {"old server", "72446e49 0100 0500 07000000", {"72444343 0100 0c00 0100f00e", name}},
          {"announce cut short", "72446e49 0100", {}},
          {"capabilities",
           "72445053 0100 0000 0200 0000 01000000",
           {"72445043 0500 0000 0100 2800 01000000 02000000 00000000 0100 0500 ffff0000 00000000"
            "07000000 00000000 00000000 0200080001000000 0300080001000000 0400080001000000"
            "0500080001000000"}},
          {"id confirmed", "72444343 0100 0c00 07000000", {}},
          {"logged on", "72444c55", {}},
          {"printer cache", "52504350 00", {}},
          {"another component", "00006e49", {}},
      });
  EXPECT_FALSE(gRDP_Err_Flag);
  // The packet id is little-endian, so 34 12 is reported as 0x1234.
  EXPECT_EQ(receive("rdpdr", hex("72443412")), -1);
  EXPECT_THAT(gRDP_Err_String(), HasSubstr("invalid packetId 0x1234"));
  EXPECT_THAT(request(0, 5, kCreate, createOf("a")), ElementsAre("5: c0000008 0"));
}

TEST_F(Devices, SwitchedOnKindsAnnounceWhatTheyFind) {
  gChannelSwitches.EnableMapDisk = gChannelSwitches.EnableMapSmartcard = true;
  gChannelSwitches.EnableMapParallel = gChannelSwitches.EnableMapSerial = true;
  start();
  // Cards are announced as soon as the id is confirmed, here as a list of none; the drive, named A
  // (0x41), follows at logon.
  expectExchanges("rdpdr", {{"no card", "72444343", {"72444144 00000000"}},
                            {"the empty drive",
                             "72444c55",
                             {"72444144 01000000 08000000 00000000 4100000000000000 00000000"}}});

  // Just one kind is switched on, because the fake lists both of its devices at each enumerate().
  gChannelSwitches = {.EnableMapPrinter = true};
  start(fake);
  // The printer's data takes 0x23 = 35 bytes: six words, 4 bytes for "D" and 6 for "Pr" as UTF-16
  // with final zeros, and the single byte AA.
  expectExchanges("rdpdr", {{"a printer and a disk",
                             "72444c55",
                             {"72444144 02000000 04000000 00000000 50524e3100000000 23000000"
                              "02000000 00000000 00000000 04000000 06000000 01000000"
                              "44000000 500072000000 aa"
                              "08000000 01000000 484f4d4500000000 00000000"}}});
}

TEST_F(Devices, RequestsReachTheBackend) {
  startWithOpenFiles();
  // The printer's read is cut from 10000 to 4096 bytes, and the disk's from 0xFFFFFFFF to 1048576,
  // so a request cannot demand a buffer of any size it likes.
  EXPECT_THAT(request(0, 2, kRead, range(10000, 9)), ElementsAre("2: 0 1 5a"));
  EXPECT_THAT(request(1, 3, kRead, range(0xFFFFFFFF)), ElementsAre("3: 0 1 5a"));
  EXPECT_THAT(request(1, 4, kWrite, range(3) + pattern(3)), ElementsAre("4: 0 3 00"));
  EXPECT_THAT(request(0, 5, kControl, range(2) + hex("beef")), ElementsAre("5: 0 2 beef"));
  EXPECT_THAT(request(1, 6, kDirectory, queryOf("\\docs\\"), 1), ElementsAre("6: 0 0 00"));
  request(1, 7, kDirectory, queryOf(""), 1);
  request(1, 8, kDirectory, queryOf("ata"), 1);
  // Patterns are joined to the drive's root /d: a path that ends in a separator gets a *, one
  // without a leading separator is given it, and an empty one stays empty.
  EXPECT_THAT(fake.calls, ElementsAre("read 4096 at 9", "read 1048576 at 0", "list /d/docs/*",
                                      "list ", "list /d/ata"));
  // With this status the server is sent nothing at all, not even an error.
  fake.status = kStatusNoAnswer;
  EXPECT_THAT(request(0, 9, kControl, range(0)), IsEmpty());
}

TEST_F(Devices, BadRequestsAreRefused) {
  startWithOpenFiles();
  // The devices are 0 and 1, so 2 is the first number beyond them; the largest possible number is
  // tried next.
  EXPECT_THAT(request(2, 1, kCreate, createOf("a")), ElementsAre("1: c0000008 0"));
  EXPECT_THAT(request(0xFFFFFFFF, 1, kControl, range(0)), ElementsAre("1: c0000008 0"));
  EXPECT_THAT(request(0, 1, kQuery, hex("04000000")), ElementsAre("1: c0000008 0"));
  // Announces 9 bytes but brings 8, and is refused rather than written in part.
  EXPECT_THAT(request(1, 1, kWrite, range(9) + pattern(8)), ElementsAre("1: c000000d 0"));
  // The echoed reply has 2 bytes, but the request leaves room for 1.
  EXPECT_THAT(request(0, 1, kControl, range(1) + hex("beef")), ElementsAre("1: c0000001 0"));
  // The first path climbs above the root of the drive, as a is left by the first .. and the root
  // by the second; the other is too long.
  for (const std::string& path : {std::string("\\a\\..\\..\\etc"), std::string(600, 'x')}) {
    EXPECT_THAT(request(1, 1, kCreate, createOf(path)), ElementsAre("1: c000000d 0 00"));
    EXPECT_THAT(request(1, 1, kDirectory, queryOf(path), 1), ElementsAre("1: c000000d 0"));
  }
  EXPECT_THAT(request(1, 1, kDirectory, {}, 3), ElementsAre("1: c000000d 0"));
  EXPECT_THAT(request(1, 1, 9, {}, 4), ElementsAre("1: c0000010 0"));
  EXPECT_THAT(gRDP_Err_String(), HasSubstr("invalid major=0x9 minor=0x4"));

  // A descriptor of ours that the backend did not open.
  fileId = fake.farEnd.get();
  // Being an open descriptor is not enough: each of these must be refused because the file id did
  // not come from create().
  for (const Major major : {kRead, kWrite, kClose, kQuery, kControl})
    EXPECT_THAT(request(1, 1, major, range(0)), ElementsAre("1: c0000008 0"));
  EXPECT_THAT(fake.calls, IsEmpty());
}

TEST_F(Devices, PendingRequestsCompleteWhenTheirDescriptorIsReady) {
  startWithOpenFiles();
  fake.status = kStatusPending;
  EXPECT_THAT(request(0, 2, kRead, range(3)), IsEmpty());
  EXPECT_THAT(request(0, 3, kWrite, range(2) + pattern(2)), IsEmpty());
  pollOnce();
  // The socket can be written to at once but has nothing to read, so the later request is finished
  // first.
  EXPECT_THAT(completions(), ElementsAre("3: 0 2 00"));

  ASSERT_EQ(write(fake.farEnd.get(), "hello", 5), 5);
  pollOnce();
  // Three of the five bytes were asked for, which gives "hel".
  EXPECT_THAT(completions(), ElementsAre("2: 0 3 68656c"));
  EXPECT_THAT(request(0, 4, kControl, range(0)), IsEmpty());
  pollOnce();
  pollOnce();
  EXPECT_THAT(completions(), ElementsAre("4: 0 0"));

  EXPECT_THAT(request(1, 5, kDirectory, hex("17000000"), 2), IsEmpty());
  // Setting information first ends the pending watch on the directory, with a status of its own,
  // and is then answered itself.
  EXPECT_THAT(request(1, 6, kSet, hex("04000000")), ElementsAre("5: c000010c 0", "6: 0 0"));
}

TEST_F(Devices, ClosingEndsWhatIsPending) {
  startWithOpenFiles();
  fake.status = kStatusPending;
  request(1, 2, kRead, range(3));
  request(1, 3, kWrite, range(0));
  // The server gets an answer to every pending request before that to the close, so none is left
  // open on its side.
  EXPECT_THAT(request(1, 4, kClose), ElementsAre("2: c0000102 0 00", "3: c0000102 0 00", "4: 0 0"));
  pollOnce();
  // The poll has added no late answer for the ended requests, and the file id is no longer
  // accepted.
  EXPECT_THAT(request(1, 5, kRead, range(3)), ElementsAre("5: c0000008 0"));
}

}  // namespace
}  // namespace zerb::test

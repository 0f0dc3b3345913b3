// From the messages of the sound channel to the samples that the device pulls.
#include <thread>

#include "channel_test.h"
#include "desktop/connection_flags.h"
#include "rdp/channels/audio_codecs.h"
#include "rdp/channels/sound_ring.h"
#include "rdp/channels/wave_file.h"
#include "support/process.h"

namespace zerb::test {
namespace {

using namespace channels;
using testing::Each;
using testing::SizeIs;
using Samples = std::vector<int16_t>;

AUDIO_FORMAT format(uint16_t tag, uint32_t rate, uint16_t channels, uint16_t bits) {
  // The byte rate stays 0. The block size is in whole bytes: 2 channels of 16 bits give 4, but one
  // channel of 4 bits gives 0, so ADPCM formats that are to be decoded need their own.
  return {tag, channels, rate, 0, uint16_t(channels * bits / 8), bits};
}

// Mono at 22050 Hz; a block of eight bytes holds four samples.
AUDIO_FORMAT tinyAdpcm() {
  AUDIO_FORMAT adpcm = format(kFormatAdpcm, 22050, 1, 4);
  adpcm.nBlockAlign = 8;
  // The extra data starts with the samples per block, 4, and the number of coefficient pairs, 7.
  // The pairs follow, which makes 32 bytes in all.
  adpcm.extra = hex("0400 0700 00010000 000200ff 00000000 c0004000 f0000000 cc0130ff 880118ff");
  return adpcm;
}
// The first pair of coefficients, a step of 16, then the samples 20 and 10, of which the older,
// 10, is played first. The pair (256, 0) predicts the previous sample, so the half byte 1 gives 20
// + 16 = 36 and f, which is -1, gives 36 - 16 = 20. Each sample is then played on both sides.
const Bytes kTinyBlock = hex("00 1000 1400 0a00 1f");
const Samples kTinyBlockPlayed = {10, 10, 20, 20, 36, 36, 20, 20};

Bytes pcm(const Samples& samples) {
  ByteWriter out;
  for (const int16_t sample : samples) out.i16le(sample);
  return out.take();
}

Bytes written(const std::vector<AUDIO_FORMAT>& formats) {
  ByteWriter out;
  for (const AUDIO_FORMAT& each : formats) writeAudioFormat(out, each);
  return out.take();
}

Samples pull(size_t frames = 2048) {
  // Filled with 99 beforehand, so that samples which the callback leaves untouched cannot pass for
  // silence.
  Samples samples(2 * frames, 99);
  gSndBuf1.audioQOutputCallback(samples);
  return samples;
}

void writeFrames(size_t count, int16_t value) {
  gSndBuf1.write(std::vector<StereoFrame>(count, {value, value}));
}

class Sound : public ChannelTest {
 protected:
  Sound() {
    gSoundQualityPref = kSoundHigh;
    start();
  }
  // The tests change these two globals, which outlive the fixture and would otherwise affect
  // whichever test runs next.
  ~Sound() override {
    gRemotelySetSoundVolume = kUnityGain;
    gConnectedToNetwork = 1;
  }

  // Offers the server's formats and returns the answers. Formats are later named by their position
  // in the list that was kept, not in this one.
  std::vector<std::string> offer(const std::vector<AUDIO_FORMAT>& formats, uint16_t version = 5) {
    ByteWriter out;
    out.u8(7).zeros(17).u16le(uint16_t(formats.size())).u8(0).u16le(version).u8(0);
    receive("rdpsnd", out.bytes(written(formats)).span());
    return sent();
  }

  // Sends the first of the two messages that make up a block. It already holds the first four
  // bytes of the sound, and zeros take their place in the caller's `data`, which is to be sent
  // next. `data` must have at least four bytes. The stated size counts all the sound plus 8 bytes
  // of fields.
  void announce(uint16_t formatNo, Bytes& data, uint8_t blockNo = 0, uint16_t timeStamp = 0) {
    ByteWriter out;
    out.u16le(2).u16le(uint16_t(data.size() + 8)).u16le(timeStamp).u16le(formatNo).u32le(blockNo);
    receive("rdpsnd", out.bytes(ByteSpan(data).first(4)).span());
    std::fill_n(data.begin(), 4, 0);
  }

  // `data` is a copy because `announce()` overwrites its beginning. The result is that of the
  // second message: 0 for a block that was taken, -1 for one that was refused.
  int play(uint16_t formatNo, Bytes data, uint8_t blockNo = 0) {
    announce(formatNo, data, blockNo);
    return receive("rdpsnd", data);
  }

  std::vector<int> confirmedBlocks() {
    std::vector<int> blocks;
    // A confirmation has four bytes of header and two of time before the block number.
    for (const Chunk& chunk : sentChunks()) blocks.push_back(chunk.data.at(6));
    return blocks;
  }

  // What is in the ring, without the silence at its end.
  static Samples heard() {
    // Silence is added beyond the threshold, so that the ring starts playing however little the
    // test wrote. One pull of 2048 frames must hold all the test's sound, and zeros at the end of
    // that sound are lost with the silence.
    writeFrames(SoundRing::kStartThreshold + 1, 0);
    Samples samples = pull();
    while (!samples.empty() && samples.back() == 0) samples.pop_back();
    // Drops the rest of the added silence, which would otherwise precede the sound of the next
    // call.
    gSndBuf1.restart();
    return samples;
  }
};

TEST_F(Sound, EachLevelAcceptsItsFormats) {
  // The text lists the levels that accept the format: "235" means levels 2, 3 and 5, and an empty
  // one means none.
  const std::pair<AUDIO_FORMAT, std::string> cases[] = {
      {format(kFormatPcm, 44100, 2, 16), "3"},    {format(kFormatPcm, 22050, 2, 16), "3"},
      {format(kFormatPcm, 22050, 1, 16), "235"},  {format(kFormatPcm, 44100, 2, 8), "235"},
      {format(kFormatPcm, 11025, 2, 16), "235"},  {format(kFormatALaw, 44100, 2, 8), "235"},
      {format(kFormatMuLaw, 11025, 1, 8), "235"}, {format(kFormatMuLaw, 11025, 1, 16), ""},
      {format(kFormatAdpcm, 44100, 2, 4), "235"}, {format(kFormatAdpcm, 22050, 2, 4), "1235"},
      {format(kFormatAdpcm, 11025, 1, 4), "1"},   {format(kFormatAdpcm, 22050, 1, 8), ""},
      {format(kFormatPcm, 48000, 2, 16), ""},     {format(kFormatPcm, 22050, 3, 16), ""},
      {format(kFormatPcm, 22050, 2, 24), ""},     {format(0x11, 22050, 2, 4), ""},
  };
  for (const auto& [candidate, expected] : cases) {
    std::string levels;
    for (const int level : {0, 1, 2, 3, 5}) {
      gSoundQualityPref = level;
      if (client_audio_format_supported(candidate)) levels += std::to_string(level);
    }
    EXPECT_EQ(levels, expected) << toHex(written({candidate}));
  }
  for (const auto& [network, level] : {std::pair{1, kSoundMedium}, {2, kSoundLow}}) {
    gConnectedToNetwork = network;
    // Set anew for each network, because the check replaces the automatic level with the one that
    // it settles on.
    gSoundQualityPref = kSoundAutomatic;
    client_audio_format_supported(tinyAdpcm());
    EXPECT_EQ(gSoundQualityPref, level);
  }
}

TEST_F(Sound, AnswersWithTheFormatsThatItKeeps) {
  const AUDIO_FORMAT stereo = format(kFormatPcm, 22050, 2, 16);
  AUDIO_FORMAT refused = format(0x55, 22050, 2, 16);
  refused.extra = pattern(12);
  // The size 0x58 is 88: 20 bytes of fields, 50 for the ADPCM format and 18 for the PCM one. The
  // second message goes out for version 6; offers of version 5 below get a single answer.
  EXPECT_THAT(offer({refused, tinyAdpcm(), refused, stereo}, 6),
              ElementsAre(toHex(hex("077c5800 03000000 77777777 00000000 0000 0200 28 0600 00") +
                                written({tinyAdpcm(), stereo})),
                          "0c00040000000000"));
  // The stereo format was offered at position 3 but is number 1 here, since the refused ones do
  // not count.
  play(1, pcm({1, 2, 3, 4}));
  EXPECT_THAT(heard(), ElementsAre(1, 2, 3, 4));
  // Takes away the confirmation of the block, so that the next check sees only the answer to its
  // offer.
  sent();

  // A later list replaces the earlier, and the answer always fits one chunk.
  EXPECT_THAT(offer(std::vector(100, stereo)), ElementsAre(SizeIs(2 * (24 + 64 * 18))));
  // An ADPCM format takes 50 bytes. With 31 of them the answer has 1574, and one more would exceed
  // the 1600 of a chunk. The last valid number is therefore 30.
  EXPECT_THAT(offer(std::vector(64, tinyAdpcm())), ElementsAre(SizeIs(2 * (24 + 31 * 50))));
  EXPECT_EQ(play(31, kTinyBlock), -1);
}

// The answer to training repeats the time and the size but not the data.
TEST_F(Sound, AnswersTrainingAndIgnoresTheRest) {
  expectExchanges("rdpsnd", {
                                {"training", "06000800 3412 0004 aabbccdd", {"06550400 3412 0004"}},
                                {"training cut short", "06000400 34", {}},
                                {"formats cut short", "07001400 00000000", {}},
                                {"pitch", "04000400 00000100", {}},
                                {"close", "01000000", {}},
                            });
  // Type 5 is the client's own confirmation. Coming from the server it is an error, unlike the
  // messages above, which merely go unanswered.
  EXPECT_EQ(receive("rdpsnd", hex("05000400 00000000")), -1);
}

TEST_F(Sound, ConfirmsABlockWithTheTimeItTook) {
  TestClock clock;
  int starts = 0;
  setSoundStarter([&] { ++starts; });
  offer({format(kFormatPcm, 22050, 2, 16)});
  Bytes data = pcm({1, 2, 3, 4});
  announce(0, data, 0x42, 65500);
  // The announcement alone is not confirmed. The answer waits for the rest of the data.
  EXPECT_THAT(sent(), IsEmpty());
  clock.advance(20s);
  receive("rdpsnd", data);
  // The starter refers to a local variable and must not outlive this test.
  setSoundStarter({});

  const std::vector<Chunk> chunks = sentChunks();
  ASSERT_THAT(chunks, SizeIs(1));
  ByteReader confirm(chunks[0].data);
  EXPECT_EQ(toHex(confirm.bytes(4)), "05770400");
  // The time has 16 bits and wraps: 65500 + 20000 - 65536 = 19964. The upper bound leaves room for
  // the real time that passes as well.
  EXPECT_THAT(confirm.u16le(), testing::AllOf(testing::Ge(19964), testing::Lt(30000)));
  EXPECT_EQ(confirm.u8(), 0x42);
  EXPECT_EQ(starts, 1);
}

TEST_F(Sound, ABlockThatCannotBePlayedIsNotConfirmed) {
  // Format 0 stays good, and each of the others differs from it in one point: two bytes too many
  // of extra data, no block size, or five samples claimed where eight bytes hold four.
  std::vector formats(4, tinyAdpcm());
  formats[1].extra.resize(34);
  formats[2].nBlockAlign = 0;
  formats[3].extra[0] = 5;
  offer(formats);
  for (const uint16_t formatNo : {1, 2, 3, 4, 0xFFFF}) EXPECT_EQ(play(formatNo, kTinyBlock), -1);
  Bytes data = kTinyBlock;
  announce(0, data);
  // Two bytes cannot even fill the place of the four that came with the announcement.
  EXPECT_EQ(receive("rdpsnd", hex("0000")), -1);

  // The four bytes after the whole ADPCM block are too few for another and are left out. The
  // single confirmation, for block 9, shows that none of the refused blocks left one behind.
  EXPECT_EQ(play(0, kTinyBlock + ByteSpan(kTinyBlock).first(4), 9), 0);
  EXPECT_THAT(confirmedBlocks(), ElementsAre(9));
  EXPECT_EQ(heard(), kTinyBlockPlayed);
}

// A block too short to hold one ADPCM block plays nothing, and is confirmed all the same: were it
// left pending, each later block would be answered with the confirmation of the one before it.
TEST_F(Sound, EachBlockIsConfirmedAsItsDataArrives) {
  TestClock clock;
  offer({tinyAdpcm()});
  const std::pair<Bytes, uint8_t> blocks[] = {
      {pattern(6), 1}, {kTinyBlock, 2}, {pattern(6), 3}, {kTinyBlock, 4}};
  // Taken by value, because `announce()` writes zeros into the data.
  for (auto [data, blockNo] : blocks) {
    SCOPED_TRACE(testing::Message() << "block " << int(blockNo));
    // A second apart, so that each confirmation tells whose time it carries, plus what the
    // block took to arrive, which a busy machine makes longer.
    const auto timeStamp = uint16_t(1000 * blockNo);
    announce(0, data, blockNo, timeStamp);
    EXPECT_EQ(receive("rdpsnd", data), 0);
    const std::vector<Chunk> chunks = sentChunks();
    ASSERT_THAT(chunks, SizeIs(1));
    ByteReader confirm(chunks[0].data);
    EXPECT_EQ(toHex(confirm.bytes(4)), "05770400");
    EXPECT_THAT(confirm.u16le(),
                testing::AllOf(testing::Ge(timeStamp), testing::Lt(timeStamp + 1000)));
    EXPECT_EQ(confirm.u8(), blockNo);
    EXPECT_EQ(confirm.u8(), 0);
  }
  // A close finds no confirmation still waiting to be sent.
  receive("rdpsnd", hex("01000000"));
  EXPECT_THAT(sent(), IsEmpty());
  Samples played = kTinyBlockPlayed;
  played.insert(played.end(), kTinyBlockPlayed.begin(), kTinyBlockPlayed.end());
  EXPECT_EQ(heard(), played);
}

TEST_F(Sound, EveryFormatBecomesStereoAt22050Hz) {
  struct Case {
    AUDIO_FORMAT format;
    std::vector<Bytes> blocks;
    Samples played;
  };
  // At 44100 Hz two frames are averaged, rounding down: 10 and 21 give 15, -1 and -2 give -2. The
  // odd frame 5, 5 waits for the next block, where it meets 7, 9 and gives 6, 7. At 11025 Hz each
  // frame is played twice. Samples of 8 bits are centred on 0x80, so 0x81 becomes 256. A frame cut
  // short is left out.
  const Case cases[] = {
      {format(kFormatPcm, 44100, 2, 16),
       {pcm({10, -1, 21, -2, 5, 5}), pcm({7, 9})},
       {15, -2, 6, 7}},
      {format(kFormatPcm, 44100, 1, 16), {pcm({32767, 32767, 2, 4})}, {32767, 32767, 3, 3}},
      {format(kFormatPcm, 22050, 2, 16), {pcm({1, -2, 3})}, {1, -2}},
      {format(kFormatPcm, 22050, 1, 16), {pcm({1, 2})}, {1, 1, 2, 2}},
      {format(kFormatPcm, 11025, 2, 16), {pcm({1, 2})}, {1, 2, 1, 2}},
      {format(kFormatPcm, 11025, 1, 16), {pcm({1, 2})}, {1, 1, 1, 1, 2, 2, 2, 2}},
      {format(kFormatPcm, 22050, 2, 8), {hex("00 80 81 ff")}, {-32768, 0, 256, 32512}},
      {format(kFormatALaw, 11025, 2, 8),
       {hex("d5 55 aa 2a")},
       {8, -8, 8, -8, 32256, -32256, 32256, -32256}},
      {format(kFormatMuLaw, 44100, 1, 8), {hex("80 80 00 ff")}, {32124, 32124, -16062, -16062}},
  };
  for (const Case& each : cases) {
    offer({each.format});
    for (const Bytes& block : each.blocks) play(0, block);
    EXPECT_EQ(heard(), each.played) << toHex(written({each.format}));
  }
}

Bytes waveFile(const AUDIO_FORMAT& format, ByteSpan data, size_t claimedSize = 0) {
  ByteWriter out;
  // An unknown chunk of odd length comes first, without a padding byte, so the reader has to find
  // the format right after its three bytes.
  out.text("RIFF").u32le(0).text("WAVE").text("note").u32le(3).text("abc");
  out.text("fmt ").u32le(uint32_t(written({format}).size())).bytes(written({format}));
  // With `claimedSize` the chunk can announce more data than follows, but never less.
  return out.text("data").u32le(uint32_t(std::max(data.size(), claimedSize))).bytes(data).take();
}

TEST_F(Sound, WaveFilesPlayInTheirOwnFormats) {
  offer({format(kFormatPcm, 44100, 2, 16)});
  // This file announces 1000 bytes and has two. It also follows another file within the same
  // block, and the samples of both are expected, each decoded by its own header rather than by the
  // format offered.
  const Bytes cutOff = waveFile(format(kFormatPcm, 22050, 1, 16), pcm({7}), 1000);
  EXPECT_EQ(play(0, waveFile(tinyAdpcm(), kTinyBlock) + cutOff, 3), 0);
  EXPECT_THAT(heard(), ElementsAre(10, 10, 20, 20, 36, 36, 20, 20, 7, 7));
  EXPECT_THAT(confirmedBlocks(), ElementsAre(3));

  const std::pair<Bytes, const char*> broken[] = {
      {toBytes(asBytes("RIFF....AVI ")), "Not WAVE file"},
      {toBytes(asBytes("RIFF....WAVEnote....")), "data chunk not found"},
      {toBytes(asBytes("RIFF....WAVEfmt ")) + hex("02000000 0100"), "Illegal header"},
      {toBytes(asBytes("RIFF....WAVEdata")) + hex("02000000 0100"), "Illegal header"},
      {waveFile(format(kFormatALaw, 22050, 1, 8), pattern(4)), "Unsupported audio format(0x6)"},
      {waveFile(format(kFormatPcm, 22050, 0, 16), pattern(4)), ""},
  };
  for (const auto& [block, message] : broken) {
    // Without this, a message from an earlier case could satisfy the check.
    clearErrorLog();
    EXPECT_EQ(play(0, block), -1) << message;
    EXPECT_THAT(gRDP_Err_String(), HasSubstr(message));
  }
  EXPECT_THAT(sent(), IsEmpty());
}

TEST_F(Sound, TheServersVolumeScalesWithoutWrapping) {
  offer({format(kFormatPcm, 22050, 2, 16)});
  // The second number sets the gain and the first has no effect. 0x7777 leaves samples as they
  // are, with a gain of 32768. 0xffff gives 65535 * 32768 / 30583 = 70217, at which 30000 would
  // become 64285 and is held at 32767.
  const std::tuple<const char*, int, Samples> cases[] = {
      {"0000 7777", 32768, {30000, -30000, 1000, -1001}},
      {"ffff bb3b", 16383, {14999, -14999, 500, -501}},
      {"0000 ffff", 70217, {32767, -32768, 2142, -2145}},
  };
  for (const auto& [volume, gain, played] : cases) {
    receive("rdpsnd", hex("03000400") + hex(volume));
    EXPECT_EQ(gRemotelySetSoundVolume, gain);
    play(0, pcm({30000, -30000, 1000, -1001}));
    const Samples samples = heard();
    ASSERT_GE(samples.size(), 4u);
    EXPECT_EQ(Samples(samples.begin(), samples.begin() + 4), played);
  }
}

TEST_F(Sound, PlayingWaitsForHalfASecondAndAgainAfterRunningDry) {
  for (int round = 0; round < 2; ++round) {
    // At 22050 Hz this is exactly half a second and not yet enough. The one frame more starts the
    // sound.
    writeFrames(11025, 5);
    EXPECT_THAT(pull(), Each(0));
    writeFrames(1, 5);
    for (int buffer = 0; buffer < 5; ++buffer) EXPECT_THAT(pull(), Each(5));
    // Five pulls took 10240 of the 11026 frames. The 786 left give 1572 samples, and the remainder
    // of the buffer is silence.
    EXPECT_EQ(std::ranges::count(pull(), 5), 2 * (11026 - 5 * 2048));
    EXPECT_THAT(pull(), Each(0));
  }
}

TEST_F(Sound, StaleSoundIsDropped) {
  TestClock clock;
  // Three things make waiting sound stale: too much of it, half a minute without a pull, and a new
  // session. After each, the 17952 frames still left from the first write must not be heard.
  const std::function<void()> reasons[] = {
      [] {
        writeFrames(SoundRing::kLargestBacklog, 1);
        EXPECT_THAT(pull(), Each(0));
      },
      [&] { clock.advance(31s); },
      [&] { start(); },
  };
  for (const auto& makeStale : reasons) {
    gSndBuf1.restart();
    writeFrames(20000, 1);
    EXPECT_THAT(pull(), Each(1));
    makeStale();
    writeFrames(20000, 2);
    EXPECT_THAT(pull(), Each(2));
  }
}

TEST_F(Sound, TheRingWrapsWhileTwoThreadsUseIt) {
  constexpr size_t kTotal = SoundRing::kCapacity + 50000;
  // The values run from 1 to 30011 and are never 0, so a 0 can only be silence from an empty ring.
  const auto frameAt = [](size_t i) { return int16_t(i % 30011 + 1); };
  std::atomic<size_t> played = 0;
  // Declared after `played`, so it is stopped and joined before that goes away, also when a failed
  // assertion leaves the test early.
  const std::jthread writer([&](std::stop_token stop) {
    std::vector<StereoFrame> block(1000);
    for (size_t next = 0; !stop.stop_requested();) {
      // The writer stays at most about 41000 frames ahead. That is enough to pass the starting
      // threshold and keeps unheard frames from piling up.
      if (next > played + 40000) {
        std::this_thread::yield();
        continue;
      }
      for (StereoFrame& frame : block) {
        frame.left = frameAt(next++);
        frame.right = int16_t(-frame.left);
      }
      gSndBuf1.write(block);
    }
  });
  while (played < kTotal) {
    const Samples samples = pull();
    // The first 0 marks where the ring ran dry, and the rest of that buffer is not counted.
    for (size_t i = 0; i < samples.size() && samples[i] != 0; i += 2, ++played) {
      ASSERT_EQ(samples[i], frameAt(played));
      ASSERT_EQ(samples[i + 1], -frameAt(played));
    }
  }
}

TEST(AudioCodecs, AdpcmAgreesWithAnIndependentDecoder) {
  for (const std::string channels : {"1", "2"}) {
    const TempDir dir;
    const std::string coded = dir.file("coded.wav");
    run({{"sox", "-R", "-n", "-r", "22050", "-c", channels, "-e", "ms-adpcm", coded, "synth", "1",
          "square", "50-9000", "pinknoise"}});
    run({{"sox", coded, "-e", "signed", "-b", "16", "-L", dir.file("plain.raw")}});

    // Kept in a variable, since the reader only refers to these bytes.
    const std::string file = readFile(coded);
    ByteReader in(asBytes(file));
    const WaveFile wave = parse_wave_buffer(in).value();
    ByteWriter decoded;
    ASSERT_TRUE(msadpcm_decoder(wave.data, wave.format, decoded));
    // One second of mono sound is 22050 samples of two bytes, so two empty results cannot pass as
    // equal.
    EXPECT_GE(decoded.size(), 44100u);
    // Compared as a condition, so that a mismatch does not print both recordings.
    EXPECT_TRUE(asText(decoded.span()) == readFile(dir.file("plain.raw"))) << channels;
  }
}

TEST(AudioCodecs, BothLawsAgreeWithAnIndependentDecoder) {
  for (const auto& [type, expand] : {std::pair{"al", &expandALaw}, {"ul", &expandMuLaw}}) {
    const TempDir dir;
    ByteWriter codes, expanded;
    // A code is a single byte, so these 256 cover every possible input.
    for (int code = 0; code < 256; ++code) {
      codes.u8(uint8_t(code));
      expanded.i16le(expand(uint8_t(code)));
    }
    run({{"sox", "-t", type, "-r", "8000", "-c", "1", dir.write("codes", asText(codes.span())),
          "-e", "signed", "-b", "16", "-L", dir.file("plain.raw")}});
    EXPECT_EQ(toHex(expanded.span()), toHex(asBytes(readFile(dir.file("plain.raw"))))) << type;
  }
}

}  // namespace
}  // namespace zerb::test

/*
 * Tests the Ogg Vorbis decoding stream on files that MakeTone writes into a temporary folder:
 * exact frame counts, the byte limit of Read, the end of the stream and Rewind, seeking, a leading
 * foreign stream, and the decoded signal's frequency and amplitude. Damaged files come from fixed
 * cases and from seeded random damage; each must either be refused at Open or decode to an end
 * without writing past the buffer. A table checks the float to 16-bit sample conversion. The
 * fixture silences messages, while LogCapture lets tests look for logged lines.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/TestSupport.h"
#include "vq/diag/Message.h"
#include "vq/sound/OggVorbis.h"
#include "vq/misc/Types.h"
#include "vq/sound/OggFixture.h"

using vq::sound::COggVorbisStream;

namespace {

class OggVorbisStreamTest : public ::testing::Test {
 protected:
  void SetUp() override { vq::diag::message::Supress(true); }
  void TearDown() override { vq::diag::message::Supress(false); }

  std::string Write(const std::string& _name, const std::string& _bytes) {
    const std::string path = m_Dir.File(_name);
    k47test::WriteFile(path, _bytes);
    return path;
  }

  // Decodes the whole stream in source-sized steps; returns the frames read.
  static long DecodeAll(COggVorbisStream& _stream, std::vector<vq::s16>* _pcm = nullptr) {
    long frames = 0;
    vq::s16 buffer[4096];
    while (vq::u32 bytes = _stream.Read(buffer, sizeof(buffer))) {
      frames += bytes / 2 / _stream.GetChannels();
      if (_pcm) _pcm->insert(_pcm->end(), buffer, buffer + bytes / 2);
    }
    return frames;
  }

  k47test::TempDir m_Dir;
  k47test::LogCapture m_Log;
};

// Values scale by 32768, truncate toward zero and then clamp: 0.5 gives 16384, 1e-4 gives 3.27 cut
// to 3, -0.00002 gives 0, 1.0 clamps to 32767, and NaN reads as the top value.
TEST(FloatToPcm16, ScalesTruncatesAndClamps) {
  const struct {
    float in;
    vq::s16 out;
  } cases[] = {{0.f, 0},           {1.f, 32767},         {-1.f, -32768},     {0.99999f, 32767},
               {2.5f, 32767},      {-7.f, -32768},       {0.5f, 16384},      {-0.00002f, 0},
               {1.0e-4f, 3},       {-1.0e-4f, -3},       {NAN, 32767},       {INFINITY, 32767},
               {-INFINITY, -32768}};
  for (const auto& c : cases) EXPECT_EQ(vq::sound::FloatToPcm16(c.in), c.out) << c.in;
}

TEST_F(OggVorbisStreamTest, DecodesEveryFrameOfMonoAndStereoFiles) {
  for (int channels : {1, 2}) {
    k47test::ToneParams params;
    params.channels = channels;
    params.rate = 22050;
    params.seconds = 1.5;
    COggVorbisStream stream(8192);
    ASSERT_TRUE(stream.Open(Write("tone.ogg", k47test::MakeTone(params)).c_str()));
    EXPECT_EQ(stream.GetRate(), 22050u);
    EXPECT_EQ(stream.IsStereo(), channels == 2);
    EXPECT_NEAR(stream.GetLength(), 1.5, 1e-6);
    // 1.5 s at 22050 Hz is exactly 33075 frames for both channel counts.
    EXPECT_EQ(DecodeAll(stream), 33075) << channels;
    EXPECT_TRUE(stream.IsReadAllPcmData());
  }
}

TEST_F(OggVorbisStreamTest, ReadNeverExceedsTheLimitNorSplitsAFrame) {
  const struct {
    int channels;
    vq::u32 limit;
    vq::u32 expected;
  } cases[] = {{2, 8192, 8192}, {2, 1, 0}, {2, 3, 0}, {2, 6, 4}, {1, 1, 0}, {1, 3, 2}, {1, 8191, 8190}};
  for (const auto& c : cases) {
    k47test::ToneParams params;
    params.channels = c.channels;
    params.rate = 22050;
    params.seconds = 0.5;
    COggVorbisStream stream(8192);
    ASSERT_TRUE(stream.Open(Write("limit.ogg", k47test::MakeTone(params)).c_str()));
    std::vector<vq::u8> buffer(c.limit + 16, 0xAB);
    EXPECT_EQ(stream.Read(buffer.data(), c.limit), c.expected) << c.channels << " " << c.limit;
    EXPECT_EQ(buffer[c.limit], 0xAB) << "wrote past the limit";
  }
}

TEST_F(OggVorbisStreamTest, AfterTheLastSampleReadsNothingUntilRewind) {
  k47test::ToneParams params;
  params.channels = 1;
  params.rate = 22050;
  params.seconds = 0.3;
  COggVorbisStream stream(8192);
  ASSERT_TRUE(stream.Open(Write("short.ogg", k47test::MakeTone(params)).c_str()));
  const long frames = DecodeAll(stream);
  EXPECT_TRUE(stream.IsReadAllPcmData());
  vq::s16 buffer[64];
  // Once everything is read, Read returns 0 until Rewind starts over with the same frame count;
  // after Close, the stream counts as fully read and cannot rewind.
  EXPECT_EQ(stream.Read(buffer, sizeof(buffer)), 0u);
  ASSERT_TRUE(stream.Rewind());
  EXPECT_FALSE(stream.IsReadAllPcmData());
  EXPECT_EQ(DecodeAll(stream), frames);
  stream.Close();
  EXPECT_TRUE(stream.IsReadAllPcmData());
  EXPECT_FALSE(stream.Rewind());
  EXPECT_EQ(stream.Read(buffer, sizeof(buffer)), 0u);
}

TEST_F(OggVorbisStreamTest, SkipsALeadingForeignLogicalStream) {
  k47test::ToneParams params;
  params.channels = 2;
  params.rate = 22050;
  params.seconds = 0.5;
  params.foreignStreamFirst = true;
  COggVorbisStream stream(8192);
  ASSERT_TRUE(stream.Open(Write("muxed.ogg", k47test::MakeTone(params)).c_str()));
  EXPECT_NEAR(stream.GetLength(), 0.5, 1e-6);
  // The foreign pages are skipped, and all 0.5 s at 22050 Hz, 11025 frames, decode.
  EXPECT_EQ(DecodeAll(stream), 11025);
}

TEST_F(OggVorbisStreamTest, DecodedToneHasItsFrequencyAndAmplitude) {
  k47test::ToneParams params;
  params.channels = 1;
  params.seconds = 1.0;
  COggVorbisStream stream(8192);
  ASSERT_TRUE(stream.Open(Write("a440.ogg", k47test::MakeTone(params)).c_str()));
  std::vector<vq::s16> pcm;
  DecodeAll(stream, &pcm);
  int crossings = 0;
  double sumSquares = 0;
  // A sign change marks a zero crossing, two per cycle, so one second of 440 Hz gives about 880;
  // the RMS of a sine of amplitude 0.5 is 0.5 / √2, about 0.354 of full scale.
  for (size_t i = 1; i < pcm.size(); ++i) {
    crossings += (pcm[i - 1] < 0) != (pcm[i] < 0);
    sumSquares += double(pcm[i]) * pcm[i];
  }
  EXPECT_NEAR(crossings / 2.0, 440.0, 3.0);
  const double rms = std::sqrt(sumSquares / pcm.size()) / 32768.0;
  EXPECT_NEAR(rms, 0.5 / std::sqrt(2.0), 0.02);
}

TEST_F(OggVorbisStreamTest, SeeksByBisectionToTheRequestedTime) {
  k47test::ToneParams params;
  params.channels = 2;
  params.rate = 22050;
  params.seconds = 20.0;
  COggVorbisStream stream(8192);
  ASSERT_TRUE(stream.Open(Write("long.ogg", k47test::MakeTone(params)).c_str()));
  EXPECT_NEAR(stream.GetLength(), 20.0, 1e-6);

  // From 12.5 s of 20 s, 7.5 × 22050 = 165375 frames remain, within one long block.
  ASSERT_TRUE(stream.SeekToTime(12.5));
  const long rest = DecodeAll(stream);
  // Decoding restarts one packet before the target: at most one long block off.
  EXPECT_NEAR(rest, 7.5 * 22050, 2048);

  // These seeks are refused without logging the seek failure message, and the stream still rewinds
  // to decode all 441000 frames.
  EXPECT_FALSE(stream.SeekToTime(0.0005));
  EXPECT_FALSE(stream.SeekToTime(-3.0));
  EXPECT_FALSE(stream.SeekToTime(NAN));
  EXPECT_FALSE(stream.SeekToTime(100.0));  // pages lie before the target: no box
  EXPECT_FALSE(m_Log.Contains("Audio seek to time failed."));
  ASSERT_TRUE(stream.Rewind());
  EXPECT_EQ(DecodeAll(stream), 20 * 22050);
}

// Damaged files: each is refused at Open, or decodes what it can and ends; none crashes.
TEST_F(OggVorbisStreamTest, BadFilesAreRefusedOrDecodeWhatTheyHold) {
  k47test::ToneParams stereo;
  stereo.rate = 22050;
  stereo.seconds = 8.0;
  const std::string good = k47test::MakeTone(stereo);
  k47test::ToneParams three = stereo;
  three.channels = 3;
  // Keeps the first 4000 bytes and replaces the rest with filler; flipped inverts one byte in
  // every 997, starting at offset 6000.
  std::string garbageAfterHeaders = good.substr(0, 4000) + std::string(20000, '\x5a');
  std::string flipped = good;
  for (size_t i = 6000; i < flipped.size(); i += 997) flipped[i] = static_cast<char>(~flipped[i]);

  const struct {
    const char* name;
    std::string bytes;
    bool opens;
  } cases[] = {
      {"empty", "", false},
      {"text", "this is not an ogg file at all, just words", false},
      {"OggS only", "OggS", false},
      {"first page only", good.substr(0, 58), false},
      {"three channels", k47test::MakeTone(three), false},
      {"truncated", good.substr(0, good.size() * 3 / 4), true},
      {"garbage after the headers", garbageAfterHeaders, true},
      {"bytes flipped in the audio", flipped, true},
  };
  for (const auto& c : cases) {
    COggVorbisStream stream(8192);
    const bool opened = stream.Open(Write("bad.ogg", c.bytes).c_str());
    EXPECT_EQ(opened, c.opens) << c.name;
    EXPECT_EQ(stream.IsOpen(), c.opens) << c.name;
    if (!opened) continue;
    // A damaged file that opened decodes no more than the whole 8 s and must reach its end; the
    // length query, the seek and the second decode then only have to return.
    EXPECT_LT(DecodeAll(stream), 8 * 22050 + 1) << c.name;
    EXPECT_TRUE(stream.IsReadAllPcmData()) << c.name;
    stream.GetLength();
    stream.SeekToTime(1.0);
    DecodeAll(stream);
  }
  COggVorbisStream missing(8192);
  EXPECT_FALSE(missing.Open(m_Dir.File("nowhere.ogg").c_str()));
  // A null path is refused just like a missing file.
  EXPECT_FALSE(missing.Open(nullptr));
  EXPECT_FALSE(missing.IsOpen());
  EXPECT_TRUE(m_Log.Contains("Cannot read sound file"));
}

// A page whose header the stream refuses (an unknown version, with a valid checksum) is
// logged and skipped; the packets of the other pages still decode.
TEST_F(OggVorbisStreamTest, RefusedPageIsLoggedAndDecodingGoesOn) {
  k47test::ToneParams params;
  params.channels = 1;
  params.rate = 22050;
  params.seconds = 12.0;
  std::string bytes = k47test::MakeTone(params);
  // Find the fourth page and give it version 1.
  size_t offset = 0;
  // The first page starts at 0, and each later one is searched for from just past the previous
  // one.
  for (int page = 0; page < 4; ++page) offset = bytes.find("OggS", offset + (page ? 1 : 0));
  ASSERT_NE(offset, std::string::npos);
  ogg_page page;
  page.header = reinterpret_cast<unsigned char*>(&bytes[offset]);
  // Byte 26 holds the segment count, so the header is 27 bytes plus one lacing byte per segment,
  // and the body length is the sum of the lacing bytes; byte 4 is the version, and the checksum is
  // recomputed so that the version is the only change.
  page.header_len = 27 + static_cast<unsigned char>(bytes[offset + 26]);
  long body = 0;
  for (int i = 0; i < static_cast<unsigned char>(bytes[offset + 26]); ++i)
    body += static_cast<unsigned char>(bytes[offset + 27 + i]);
  page.body = page.header + page.header_len;
  page.body_len = body;
  page.header[4] = 1;
  ogg_page_checksum_set(&page);

  COggVorbisStream stream(8192);
  ASSERT_TRUE(stream.Open(Write("version.ogg", bytes).c_str()));
  const long frames = DecodeAll(stream);
  // More than one second, but less than all 12 s, decodes.
  EXPECT_GT(frames, 22050);
  EXPECT_LT(frames, 12 * 22050);
  EXPECT_TRUE(m_Log.Contains("[sound][2]: ogg_stream_pagein failed"));
}

}  // namespace

namespace {

// Recomputes the checksum of every whole page, so that damaged packets get past the Ogg
// layer and reach the Vorbis decoder.
void FixChecksums(std::string& _bytes) {
  size_t offset = 0;
  // Walks page by page from each marker, stopping at the first page whose header, lacing table or
  // body runs past the end of the data.
  while ((offset = _bytes.find("OggS", offset)) != std::string::npos) {
    if (offset + 27 > _bytes.size()) break;
    const int segments = static_cast<unsigned char>(_bytes[offset + 26]);
    if (offset + 27 + segments > _bytes.size()) break;
    long body = 0;
    for (int i = 0; i < segments; ++i) body += static_cast<unsigned char>(_bytes[offset + 27 + i]);
    if (offset + 27 + segments + body > _bytes.size()) break;
    ogg_page page;
    page.header = reinterpret_cast<unsigned char*>(&_bytes[offset]);
    page.header_len = 27 + segments;
    page.body = page.header + page.header_len;
    page.body_len = body;
    ogg_page_checksum_set(&page);
    // The next search starts after the whole page, so a marker inside a body is not taken for a
    // page.
    offset += page.header_len + body;
  }
}

TEST_F(OggVorbisStreamTest, RandomlyDamagedFilesNeverOverrunAndAlwaysEnd) {
  k47test::ToneParams params;
  params.channels = 2;
  params.rate = 22050;
  params.seconds = 3.0;
  params.frequency = 1234.0;
  const std::string good = k47test::MakeTone(params);
  // Damage lands behind the header pages: broken headers are the plain refusal tested above.
  const size_t audio = good.find("OggS", good.find("OggS", 1) + 1);
  ASSERT_NE(audio, std::string::npos);
  const size_t audioSize = good.size() - audio;
  unsigned seed = 47;
  // A fixed-seed linear congruential generator makes every round reproducible; each call returns
  // 24 bits of the new state.
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFFFF; };
  int opened = 0;
  for (int round = 0; round < 150; ++round) {
    std::string bytes = good;
    // Between 1 and 40 random bytes are overwritten in the audio; every third round also truncates
    // the file, and every second round fixes the checksums.
    const int flips = 1 + next() % 40;
    for (int i = 0; i < flips; ++i) bytes[audio + next() % audioSize] = static_cast<char>(next());
    if (round % 3 == 0) bytes.resize(audio + next() % audioSize);
    if (round % 2 == 0) FixChecksums(bytes);
    COggVorbisStream stream(8192);
    if (!stream.Open(Write("fuzz.ogg", bytes).c_str())) {
      EXPECT_FALSE(stream.IsOpen());
      continue;
    }
    ++opened;
    std::vector<vq::u8> buffer(8192 + 8, 0xCD);
    int reads = 0;
    // Each read must stay within 8192 bytes, whole samples and the sentinel byte, and decoding
    // must end within 1000 reads.
    while (vq::u32 n = stream.Read(buffer.data(), 8192)) {
      ASSERT_LE(n, 8192u) << round;
      ASSERT_EQ(n % 2, 0u) << round;
      ASSERT_EQ(buffer[8192], 0xCD) << "wrote past the limit in round " << round;
      ASSERT_LT(++reads, 1000) << "decoding does not end in round " << round;
    }
    EXPECT_TRUE(stream.IsReadAllPcmData()) << round;
    EXPECT_GE(stream.GetLength(), 0.0);
    stream.SeekToTime(1.5);
    // Rewind must work unless the stream has closed itself.
    EXPECT_TRUE(stream.Rewind() || !stream.IsOpen());
  }
  EXPECT_GT(opened, 100) << "too few damaged files got past the headers to test decoding";
}

}  // namespace

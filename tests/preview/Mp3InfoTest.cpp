// The MP3 reader on hand-made frame sequences: constant and variable bitrates,
// MPEG-2 frames, the bounded header search, odd headers, and the ID3 tags at
// either end of the file.

#include <string>

#include "FileType.h"
#include "Mp3Info.h"
#include "PreviewTestSupport.h"

using previewtest::Bytes;

namespace {

// MPEG-1 layer III, 44,100 Hz: the bitrate index picks 128 (9) or 320 (14) kbit/s.
std::string Mpeg1Frame(int bitrateIndex, int channelBits = 0x00) {
  // Kilobits per second for each bitrate index. Index 0 and the -1 at index 15 have no bitrate, so
  // such a frame is only its 4 header bytes.
  static const int kKbps[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, -1};
  // Frame length is 144000 * kbps / 44100, truncated: index 9 gives 18432000 / 44100 = 417 bytes
  // and index 14 gives 1044.
  const int length = kKbps[bitrateIndex] > 0 ? 144000 * kKbps[bitrateIndex] / 44100 : 4;
  // Four header bytes carry the bitrate index in the high four bits of the third byte and
  // channelBits as the fourth byte. Zero bytes fill the frame out to its length.
  return Bytes({0xFF, 0xFB, bitrateIndex << 4, channelBits}) + std::string(length - 4, '\0');
}

// Joins count identical frames end to end, with nothing between them.
std::string Frames(int count, int bitrateIndex) {
  std::string s;
  for (int i = 0; i < count; ++i) s += Mpeg1Frame(bitrateIndex);
  return s;
}

// Builds a 128-byte ID3v1 tag: "TAG", then fields of 30, 30, 30, 4 and 30 bytes, then one genre
// byte.
std::string Id3v1(const std::string& title, const std::string& artist, const std::string& album,
                  const std::string& year, const std::string& comment, int track) {
  std::string tag = "TAG";
  // Pads each text with NUL bytes and cuts it to the field width, so a longer text is truncated
  // and a shorter one ends at a NUL.
  auto field = [&](const std::string& text, size_t width) { tag += (text + std::string(width, '\0')).substr(0, width); };
  field(title, 30);
  field(artist, 30);
  field(album, 30);
  field(year, 4);
  field(comment, 30);
  tag += static_cast<char>(12);  // genre
  // Puts a track number in the last two bytes of the comment field, bytes 125 and 126 (a 0, then
  // the track). The comment then keeps at most 28 characters of its own.
  if (track > 0) {
    tag[125] = 0;
    tag[126] = static_cast<char>(track);
  }
  return tag;
}

// An ID3v2.3 tag of the given body length; its bytes look like frame headers.
std::string Id3v2(int bodyLength) {
  // Writes the body length as four 7-bit size bytes: 20000 becomes 0, 1, 28, 32, since 16384 + 28
  // * 128 + 32 = 20000. The 0xFF body bytes look like frame sync bytes.
  return "ID3" + Bytes({3, 0, 0, (bodyLength >> 21) & 0x7F, (bodyLength >> 14) & 0x7F, (bodyLength >> 7) & 0x7F,
                        bodyLength & 0x7F}) +
         std::string(bodyLength, '\xFF');
}

class Mp3Reader : public previewtest::ProbeTest {
protected:
  // Writes the bytes to a file and opens it. Open is expected to succeed even for empty or broken
  // files, so later checks only look at the fields it filled.
  CMp3Info Read(const std::string& name, const std::string& bytes) {
    CMp3Info info;
    EXPECT_TRUE(info.Open(Make(name, bytes).c_str()));
    return info;
  }
};

TEST_F(Mp3Reader, ConstantBitrateFramesGiveBitrateRateAndTruncatedDuration) {
  CMp3Info info = Read("cbr.mp3", Frames(1000, 9));
  EXPECT_EQ(1000, info.m_nFrames);
  EXPECT_EQ(3, info.m_nVersion);
  EXPECT_EQ(3, info.m_nLayer);
  EXPECT_EQ(128, info.m_nBitrate);
  EXPECT_EQ(44100, info.m_nSampleRate);
  EXPECT_EQ(0, info.m_nChannelMode);
  // 1000 frames of 417 bytes at 128 kbit/s: 3336000 / 128000 = 26.06, truncated to 26 seconds.
  EXPECT_EQ(1000 * 417 * 8 / 128000, info.m_nDuration);  // 26.06 s
  EXPECT_EQ("0:26", std::string(FormatDuration(info.m_nDuration)));
}

TEST_F(Mp3Reader, VariableBitrateAveragesOverTheFrames) {
  std::string vbr;
  // Alternates 128 and 320 kbit/s frames, so the average is 224. Only the 320 frames carry channel
  // bits 0xC0, and one of them is last.
  for (int i = 0; i < 500; ++i) vbr += Mpeg1Frame(9) + Mpeg1Frame(14, 0xC0);
  CMp3Info info = Read("vbr.mp3", vbr);
  EXPECT_EQ(1000, info.m_nFrames);
  EXPECT_EQ((128 + 320) / 2, info.m_nBitrate);
  EXPECT_EQ(3, info.m_nChannelMode);  // of the last frame
  // Every frame lasts 1152 samples whatever its bitrate.
  EXPECT_EQ(26, info.m_nDuration);
}

TEST_F(Mp3Reader, Mpeg2LayerThreeFramesHoldHalfTheSamples) {
  // 64 kbit/s at 22,050 Hz: 72000 * 64 / 22050 = 208 bytes, 26 ms each.
  std::string s;
  // Each frame is a 4-byte header plus 204 zero bytes, giving the 208 bytes worked above. 1010
  // frames of 26 ms come to 26.26 s, shown as 26.
  for (int i = 0; i < 1010; ++i) s += Bytes({0xFF, 0xF3, 0x80, 0x40}) + std::string(204, '\0');
  CMp3Info info = Read("lsf.mp3", s);
  EXPECT_EQ(1010, info.m_nFrames);
  EXPECT_EQ(2, info.m_nVersion);
  EXPECT_EQ(64, info.m_nBitrate);
  EXPECT_EQ(22050, info.m_nSampleRate);
  EXPECT_EQ(1, info.m_nChannelMode);
  EXPECT_EQ(26, info.m_nDuration);
}

TEST_F(Mp3Reader, HeaderSearchGivesUpAfterTenThousandSteps) {
  // 10000 leading zero bytes still let the search reach the first frame, but 10001 bytes put it
  // out of reach. With no frame found, every field stays 0 and the duration shows as "0:00".
  CMp3Info found = Read("found.mp3", std::string(10000, '\0') + Frames(10, 9));
  EXPECT_EQ(10, found.m_nFrames);
  EXPECT_EQ(128, found.m_nBitrate);
  CMp3Info lost = Read("lost.mp3", std::string(10001, '\0') + Frames(10, 9));
  EXPECT_EQ(0, lost.m_nFrames);
  EXPECT_EQ(0, lost.m_nBitrate);
  EXPECT_EQ(0, lost.m_nSampleRate);
  EXPECT_EQ("0:00", std::string(FormatDuration(lost.m_nDuration)));
}

TEST_F(Mp3Reader, FramesWithoutABitrateAddNoTimeAndNoBitrate) {
  // Free format (index 0) and the forbidden index 15: the next header is searched
  // right after them.
  for (int index : {0, 15}) {
    SCOPED_TRACE(index);
    // The frame without a bitrate is only 4 bytes long, so the next header follows at once. It is
    // counted as a frame (101 in all) but adds nothing to the bitrate average or to the 100-frame
    // duration.
    CMp3Info info = Read("odd.mp3", Mpeg1Frame(index) + Frames(100, 9));
    EXPECT_EQ(101, info.m_nFrames);
    EXPECT_EQ(128, info.m_nBitrate);
    EXPECT_EQ(100 * 417 * 8 / 128000, info.m_nDuration);
  }
}

TEST_F(Mp3Reader, ReservedVersionOrUnknownRateEndsTheWalk) {
  // Each bad header differs from a good frame's header in one byte: the first in its second byte,
  // the second in the low bits of its third byte. The 10 good frames after them are then never
  // counted.
  CMp3Info reserved = Read("reserved.mp3", Bytes({0xFF, 0xEB, 0x90, 0}) + Frames(10, 9));
  EXPECT_EQ(0, reserved.m_nFrames);
  CMp3Info rate3 = Read("rate3.mp3", Bytes({0xFF, 0xFB, 0x9C, 0}) + Frames(10, 9));
  EXPECT_EQ(0, rate3.m_nFrames);
}

TEST_F(Mp3Reader, FileEndingInsideAHeaderStopsQuietly) {
  // Two bytes of a header at the end are not a frame, so the 20 whole frames are all that is
  // counted. A 3-byte file and an empty file give no frames and no title.
  CMp3Info info = Read("cut.mp3", Frames(20, 9) + Bytes({0xFF, 0xFB}));
  EXPECT_EQ(20, info.m_nFrames);
  CMp3Info tiny = Read("tiny.mp3", Bytes({0xFF, 0xFB, 0x90}));
  EXPECT_EQ(0, tiny.m_nFrames);
  CMp3Info empty = Read("empty.mp3", "");
  EXPECT_EQ(0, empty.m_nFrames);
  EXPECT_EQ("", std::string(empty.GetTitle()));
}

TEST_F(Mp3Reader, Id3v1TextsEndAtTheirFirstNulAndSkipTheTrack) {
  // A 30-character comment with a track number of 0 is kept whole.
  CMp3Info v10 = Read("v10.mp3", Frames(10, 9) + Id3v1("Title", "Artist", "Album", "1999",
                                                       std::string(30, 'c'), 0));
  EXPECT_EQ("Title", std::string(v10.GetTitle()));
  EXPECT_EQ("Artist", std::string(v10.GetArtist()));
  EXPECT_EQ("Album", std::string(v10.GetAlbum()));
  EXPECT_EQ("1999", std::string(v10.GetYear()));
  EXPECT_EQ(std::string(30, 'c'), std::string(v10.GetComment()));
  // A title that fills all 30 bytes has no NUL and is still read whole. With the track set, the
  // comment ends at its 28th character and the frames before the tag are still counted.
  CMp3Info v11 = Read("v11.mp3", Frames(10, 9) + Id3v1(std::string(30, 't'), "", "", "2024", std::string(28, 'c'), 7));
  EXPECT_EQ(std::string(30, 't'), std::string(v11.GetTitle()));
  EXPECT_EQ(std::string(28, 'c'), std::string(v11.GetComment()));
  EXPECT_EQ("", std::string(v11.GetArtist()));
  EXPECT_EQ(10, v11.m_nFrames);
  // Shorter than a tag: no texts, however it begins.
  CMp3Info shortFile = Read("short.mp3", Id3v1("T", "A", "B", "2000", "C", 0).substr(0, 127));
  EXPECT_EQ("", std::string(shortFile.GetTitle()));
}

TEST_F(Mp3Reader, Id3v1TextsComeOutAsUtf8) {
  // UTF-8 as it is, code page 932 from Windows tools, and the rest as Latin-1.
  CMp3Info info = Read("texts.mp3", Frames(2, 9) + Id3v1("日本語", "\x83\x65\x83\x58\x83\x67", "Caf\xE9\xFF", "", "", 0));
  EXPECT_EQ("日本語", std::string(info.GetTitle()));
  EXPECT_EQ("テスト", std::string(info.GetArtist()));
  EXPECT_EQ("Caféÿ", std::string(info.GetAlbum()));
}

TEST_F(Mp3Reader, Id3v2TagInFrontIsSkippedWhole) {
  // The tag's bytes would pass for headers, and it is longer than one search.
  CMp3Info info = Read("v2.mp3", Id3v2(20000) + Frames(100, 9) + Id3v1("Song", "", "", "", "", 1));
  EXPECT_EQ(100, info.m_nFrames);
  EXPECT_EQ(128, info.m_nBitrate);
  EXPECT_EQ(44100, info.m_nSampleRate);
  EXPECT_EQ("Song", std::string(info.GetTitle()));
  // A tag size past the end of the file is not believed.
  CMp3Info bad = Read("v2bad.mp3", "ID3" + Bytes({3, 0, 0, 0x7F, 0x7F, 0x7F, 0x7F}) + Frames(10, 9));
  EXPECT_EQ(10, bad.m_nFrames);
}

TEST_F(Mp3Reader, OpenReportsOnlyAFileItCannotOpen) {
  // The constructor that takes a path opens the file as Open does.
  CMp3Info info(Make("a.mp3", Frames(5, 9)).c_str());
  EXPECT_EQ(5, info.m_nFrames);
  // A failed Open clears what the earlier file left: no frames and no file name.
  EXPECT_FALSE(info.Open(bftest::WinPathOf(m_dir.PosixPath("missing.mp3")).c_str()));
  EXPECT_EQ(0, info.m_nFrames);
  EXPECT_EQ("", std::string(info.m_strFileName));
  BYTE bytes[] = {1, 2, 3, 4, 5};
  // ReverseBytes turns the buffer around in place, so the middle byte of an odd length stays where
  // it is.
  CMp3Info::ReverseBytes(bytes, 5);
  EXPECT_EQ(5, bytes[0]);
  EXPECT_EQ(3, bytes[2]);
  EXPECT_EQ(1, bytes[4]);
}

TEST_F(Mp3Reader, ProbeSendsTheReadersValues) {
  // Identifying the file as FT_MP3, with a 100 KB limit, also sends one row of the reader's values
  // to the probe, including the duration already formatted as text.
  EXPECT_EQ(FT_MP3, CFileType().Identify(Make("song.mp3", Frames(1000, 9) + Id3v1("T", "A", "B", "1987", "C", 3)).c_str(),
                                         100 * 1024));
  ASSERT_EQ(1u, Got().mp3.size());
  const auto& r = Got().mp3[0];
  EXPECT_EQ("0:26", r.duration);
  EXPECT_EQ(128, r.bitrate);
  EXPECT_EQ(44100, r.sampleRate);
  EXPECT_EQ(0, r.channelMode);
  EXPECT_EQ("A", r.artist);
  EXPECT_EQ("T", r.title);
  EXPECT_EQ("B", r.album);
  EXPECT_EQ("C", r.comment);
  EXPECT_EQ("1987", r.year);
}

TEST(FormatDuration, MinutesAndTwoDigitSeconds) {
  // Seconds are always two digits, and minutes never roll over into hours: 3700 s is 61:40.
  EXPECT_EQ("0:00", std::string(FormatDuration(0)));
  EXPECT_EQ("2:05", std::string(FormatDuration(125)));
  EXPECT_EQ("61:40", std::string(FormatDuration(3700)));
}

}  // namespace

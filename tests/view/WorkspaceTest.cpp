/*
 * Checks the state and buffer handling of a CTapwrightView built directly on a scripted host that
 * serves the program's resource table. Each test makes its own host and view, so no state carries
 * over between them. The buffer tests set m_frameCount by hand before calling an allocator,
 * because the allocators take their length from that field.
 */
#include <gtest/gtest.h>

#include "fw/scripted/ScriptedHost.h"
#include "res/Resources.h"
#include "res/resource.h"
#include "view/TapwrightView.h"

namespace {

TEST(Workspace, NewViewHasTheDefaults) {
  fw::scripted::ScriptedHost host{res::HostResourceTable()};
  CTapwrightView v(host);
  EXPECT_EQ(v.m_coeffLoaded, 0);
  EXPECT_EQ(v.m_waveLoaded, 0);
  EXPECT_EQ(v.m_filtered, 0);
  EXPECT_EQ(v.m_inAllocated, 0);
  EXPECT_EQ(v.m_outAllocated, 0);
  EXPECT_EQ(v.m_displayMode, 0);
  EXPECT_EQ(v.m_fs, 22050.0);
  EXPECT_EQ(v.m_nyquist, 11025.0);
  EXPECT_EQ(v.m_tapCount, 10);
  for (double h : v.m_coeff) EXPECT_EQ(h, 0.0);
  EXPECT_EQ(v.m_coeffFileName, "coeff0.txt");
  EXPECT_EQ(v.m_freqYMax, 100.0);
  EXPECT_EQ(v.m_freqYOffset, 0.0);
  EXPECT_EQ(v.m_coeffYMax, 1.0);
  EXPECT_EQ(v.m_coeffXOffset, 0);
  EXPECT_EQ(v.m_waveSpan, 500);
  EXPECT_EQ(v.m_waveXStep, 1);
  EXPECT_EQ(v.m_waveStartPct, 0);
  EXPECT_EQ(v.m_ampFullScale, 10000);
  EXPECT_EQ(v.m_channels, 1);
  EXPECT_EQ(v.m_sampleRate, 22050);
  EXPECT_EQ(v.m_bitsPerSample, 8);
  // The format defaults must agree with each other: 22050 frames of 1 channel at 1 byte per sample
  // give 22050 data bytes, which is one second at 22050 frames per second.
  EXPECT_EQ(v.m_dataBytes, 22050);
  EXPECT_EQ(v.m_blockAlign, 1);
  EXPECT_EQ(v.m_bytesPerSample, 1);
  EXPECT_EQ(v.m_byteRate, 22050);
  EXPECT_EQ(v.m_frameCount, 22050);
  // Exact comparison: a more precise pi would fail here.
  EXPECT_EQ(v.m_pi, 3.14159);
  EXPECT_EQ(v.m_inL, nullptr);
  EXPECT_EQ(v.m_inR, nullptr);
  EXPECT_EQ(v.m_outL, nullptr);
  EXPECT_EQ(v.m_outR, nullptr);
}

TEST(Workspace, BuffersAreZeroFilledAndTheOutputIsThousandLonger) {
  fw::scripted::ScriptedHost host{res::HostResourceTable()};
  CTapwrightView v(host);
  v.m_frameCount = 0;
  ASSERT_TRUE(v.AllocInputBuffers());
  ASSERT_TRUE(v.AllocOutputBuffers());
  EXPECT_EQ(v.m_inAllocated, 1);
  EXPECT_EQ(v.m_outAllocated, 1);
  EXPECT_NE(v.m_inL, nullptr);
  EXPECT_NE(v.m_inR, nullptr);
  // With a frame count of 0, these 1000 elements are purely the extra length of the output
  // buffers.
  for (int i = 0; i < 1000; ++i) {
    EXPECT_EQ(v.m_outL[i], 0.0);
    EXPECT_EQ(v.m_outR[i], 0.0);
  }

  v.m_frameCount = 3;
  // The zero-length buffers have no element to write to; the new ones
  // replace them.
  ASSERT_TRUE(v.AllocInputBuffers());
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(v.m_inL[i], 0.0);
    EXPECT_EQ(v.m_inR[i], 0.0);
  }
}

TEST(Workspace, ImpossibleAllocationKeepsTheOldBuffers) {
  fw::scripted::ScriptedHost host{res::HostResourceTable()};
  CTapwrightView v(host);
  v.m_frameCount = 4;
  ASSERT_TRUE(v.AllocInputBuffers());
  v.m_inL[0] = 7.0;
  v.m_frameCount = -5;  // no array of this length exists
  EXPECT_FALSE(v.AllocInputBuffers());
  // The 7.0 survives only if a failed call leaves the existing array and its pointer untouched.
  EXPECT_EQ(v.m_inL[0], 7.0);
}

TEST(Workspace, CommandTableRoutesTheProgramCommandsToTheView) {
  fw::scripted::ScriptedHost host{res::HostResourceTable()};
  CTapwrightView v(host);
  for (int id : {ID_FIR_LOAD, ID_FIR_FS, ID_WAVE_READ, ID_WAVE_WRITE, ID_DRAW_SWITCH, ID_DRAW_RANGE,
                 ID_FILE_PRINT, ID_FILE_PRINT_DIRECT, ID_FILE_PRINT_PREVIEW}) {
    // Looks the id up in the table without running its handler.
    EXPECT_TRUE(fw::HasCommand(CTapwrightView::CommandTable(), id)) << id;
  }
  for (int id : {ID_APP_ABOUT, ID_FILE_NEW, ID_FILE_PRINT_SETUP, ID_EDIT_COPY, ID_APP_EXIT}) {
    // False means the view leaves the command unhandled.
    EXPECT_FALSE(v.OnCmdMsg(id)) << id;
  }
}

}  // namespace

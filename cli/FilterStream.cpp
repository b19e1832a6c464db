#include "cli/FilterStream.h"

#include <unistd.h>

#include <functional>

#include "dialogs/DlgWrErr.h"
#include "io/PathName.h"
#include "io/SaveFile.h"
#include "io/WavOpen.h"
#include "pass/StreamPass.h"

namespace cli {

void PrintRefusal(const std::string& path, const std::string& reason) {
  PrintError(path, "「" + io::NameOf(path) + "」を読み込めませんでした。\n" + reason);
}

std::optional<io::WavInput> OpenStreamedInput(const std::string& wave, Progress& progress,
                                              io::DataSizes sizes) {
  progress.Step("reading " + wave);
  // Standard input waits for its writer as long as it takes, as other
  // programs read it; a named pipe or a device with the stream's patience.
  io::WavInput input = wave == "-"
                           ? io::OpenWav(STDIN_FILENO, false, {io::StreamSource::kNoLimit, sizes})
                           : io::OpenWavFileAnyLength(wave, {io::kStreamPatienceMs, sizes});
  // The window says nothing about an input it cannot open; the command
  // line does, with the reason.
  if (input.status == io::Status::CannotOpen) {
    PrintError(wave, input.reason);
    return std::nullopt;
  }
  if (!input.Ok()) {
    PrintRefusal(wave, input.reason);
    return std::nullopt;
  }
  return input;
}

void WarnIfShort(const std::string& wave, const io::WavLayout& layout,
                 std::uint64_t dataBytesFound) {
  io::WavLayout found = layout;
  found.storedBytes = dataBytesFound;
  // Data of a size 2^31 and more ends where it ends.
  if (found.padded && io::DataIsShort(found)) {
    PrintWarning(wave, "「" + io::NameOf(wave) + "」の" + io::ShortDataText(found));
  }
}

namespace {

// The window's write-error dialog with the reason, as the command line
// shows it.
void PrintWriteError(Workspace& ws, const std::string& output, const std::string& reason) {
  ws.host.ClearProblems();
  CDlgWrErr dialog;
  dialog.m_reason = reason;
  dialog.DoModal(ws.host);
  const auto& problems = ws.host.Problems();
  PrintError(output == "-" ? "standard output" : output,
             problems.empty() ? "write error" : problems.front().text);
}

}  // namespace

int StreamFilter(Workspace& ws, const std::string& wave, const std::string& output,
                 Progress& progress, const pass::FixedPass* fixed) {
  // The pass takes any length, RF64 too, and reads a pipe as it comes.
  std::optional<io::WavInput> opened = OpenStreamedInput(wave, progress, io::DataSizes::AnyLength);
  if (!opened) return kExitFailed;
  io::WavInput& input = *opened;
  if (fixed) {
    if (auto refusal = pass::RefuseFixed(input.layout.coding)) {
      PrintError(wave, *refusal);
      return kExitFailed;
    }
  }

  progress.Step("filtering");
  const CTapwrightView& v = ws.view;
  pass::StreamResult streamed;
  const std::function<bool(io::ByteSink&)> produce = [&](io::ByteSink& sink) {
    pass::StreamOptions streamOptions;
    streamOptions.fixed = fixed;
    streamed = pass::FilterStream(input, v.m_coeff.data(), v.m_tapCount, sink, streamOptions);
    return streamed.Ok();
  };
  // "-" is this program's own standard output, written as it stands: never
  // looked up by name and replaced.
  const io::Outcome saved =
      output == "-" ? io::WriteToDescriptor(STDOUT_FILENO, produce) : io::SaveFile(output, produce);
  if (streamed.status == io::Status::ReadError) {
    PrintRefusal(wave, streamed.reason);
    return kExitFailed;
  }
  if (streamed.status == io::Status::NoResources) {
    PrintError(wave, streamed.reason);
    return kExitFailed;
  }
  if (saved.status != io::Status::Ok || !streamed.Ok()) {
    PrintWriteError(ws, output, !saved.reason.empty() ? saved.reason : streamed.reason);
    return kExitFailed;
  }
  // Written padded with silence, as the window pads it; the user is told.
  WarnIfShort(wave, input.layout, streamed.dataBytesFound);
  progress.Done();
  return kExitOk;
}

}  // namespace cli

#include "cli/FilterStream.h"

#include <unistd.h>

#include "dialogs/DlgWrErr.h"
#include "io/SaveFile.h"
#include "io/WavOpen.h"
#include "pass/StreamPass.h"

namespace cli {

namespace {

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The window's message for a refused file.
void PrintRefusal(const std::string& path, const std::string& reason) {
  PrintError(path, "「" + NameOf(path) + "」を読み込めませんでした。\n" + reason);
}

// The window's write-error dialog, as the command line shows it.
void PrintWriteError(Workspace& ws, const std::string& output) {
  ws.host.ClearProblems();
  CDlgWrErr dialog;
  dialog.DoModal(ws.host);
  const auto& problems = ws.host.Problems();
  PrintError(output, problems.empty() ? "write error" : problems.front().text);
}

}  // namespace

int StreamFilter(Workspace& ws, const std::string& wave, const std::string& output,
                 Progress& progress) {
  progress.Step("reading " + wave);
  // Standard input waits for its writer as long as it takes, as other
  // programs read it; a named pipe or a device with the stream's patience.
  io::WavInput input = wave == "-" ? io::OpenWav(STDIN_FILENO, false, {io::StreamSource::kNoLimit})
                                   : io::OpenWav(wave);
  // The window says nothing about an input it cannot open; the command
  // line does, with the reason.
  if (input.status == io::Status::CannotOpen) {
    PrintError(wave, input.reason);
    return kExitFailed;
  }
  if (!input.Ok()) {
    PrintRefusal(wave, input.reason);
    return kExitFailed;
  }

  progress.Step("filtering");
  const CTapwrightView& v = ws.view;
  pass::StreamResult streamed;
  const std::string target = output == "-" ? "/dev/stdout" : output;
  const io::SaveResult saved = io::SaveFile(target, [&](io::ByteSink& sink) {
    streamed = pass::FilterStream(input, v.m_coeff.data(), v.m_tapCount, sink);
    return streamed.Ok();
  });
  if (streamed.status == io::Status::ReadError) {
    PrintRefusal(wave, streamed.reason);
    return kExitFailed;
  }
  if (streamed.status == io::Status::NoResources) {
    PrintError(wave, streamed.reason);
    return kExitFailed;
  }
  if (saved.status != io::SaveStatus::Ok || !streamed.Ok()) {
    PrintWriteError(ws, output);
    return kExitFailed;
  }
  progress.Done();
  return kExitOk;
}

}  // namespace cli

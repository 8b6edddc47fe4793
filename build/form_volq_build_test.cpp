/*
 * Tests for the build window, which opens in a WindowManager over a HeadlessHost that collects
 * failure reports in host.failures. An empty wiring ({}) leaves each button on the step the form
 * itself runs. A FormVolqBuildWiring replaces steps by control name and supplies the window that
 * Command9 opens. The tests cover captions and control order, reports of missing inputs and full
 * disks, the shared record count, yield progress labels, and a click that arrives while a step is
 * running.
 */
#include "build/form_volq_build.h"

#include <gtest/gtest.h>

#include "build/records/test_support.h"
#include "common/record_layout.h"
#include "platform/text/cp932.h"
#include "platform/ui/headless_host.h"

namespace volq {
namespace {

class FormVolqBuildTest : public testing::StepTest {};

TEST_F(FormVolqBuildTest, CaptionsButtonsAndStatusLine) {
  HeadlessHost host;
  WindowManager wm(host);
  FormVolqBuild form(*dir_, {});
  wm.Open(form);
  // The caption is compared after conversion to UTF-8, while several button captions below are
  // compared as code page 932 bytes.
  EXPECT_EQ(ToUtf8(form.Caption), "VOLQNQ4DPROJECT 20180101SETUPC");
  // The buttons in run order, then the status line; captions as code page
  // 932 bytes, ASCII and full-width brackets as they stand.
  ASSERT_EQ(form.controls().size(), 17u);
  // i counts only the main-window entries of BuildButtons, so the first 16 controls must be those
  // buttons in that order, and control 16 is the status text box.
  size_t i = 0;
  for (const BuildButton& b : BuildButtons()) {
    if (b.window != kMainWindow) continue;
    ASSERT_LT(i, 16u);
    auto* button = dynamic_cast<CommandButton*>(form.controls()[i++]);
    ASSERT_NE(button, nullptr) << i;
    EXPECT_EQ(button->name(), b.control);
    EXPECT_EQ(button->Caption, Cp932(b.caption)) << b.control;
  }
  EXPECT_EQ(i, 16u);
  EXPECT_EQ(form.Command1.Caption, "RA(\x83\x8C\x81\x5B\x83\x58\x81\x6A");
  EXPECT_EQ(ToUtf8(form.Command7.Caption), "HN（繁殖）");
  EXPECT_EQ(ToUtf8(form.Command8.Caption), "血統Q、騎手");
  // Command16 has no caption, and pressing it leaves the status line as it was.
  EXPECT_EQ(form.Command16.Caption, "");
  EXPECT_EQ(form.controls()[16], &form.Text1);
  EXPECT_EQ(form.Text1.Text, "Text1");
  form.Press("Command16");
  EXPECT_EQ(form.Text1.Text, "Text1");
  // Before any download the step stops without its end message.
  form.Press(Cp932("RA(レース）"));
  EXPECT_EQ(form.Text1.Text, "Text1");
  // The missing raw file is reported once through the host, Text1 keeps "Text1", and the step
  // creates no file in its place.
  ASSERT_EQ(host.failures.size(), 1u);
  EXPECT_NE(host.failures[0].find("missing input RA20180101.dat: the step did not run"),
            std::string::npos)
      << host.failures[0];
  EXPECT_FALSE(Exists("RA20180101.dat"));
}

// With the raw files only, a step that needs what an earlier button writes
// names that button.
TEST_F(FormVolqBuildTest, AMissingInputNamesTheButtonThatWritesIt) {
  HeadlessHost host;
  WindowManager wm(host);
  FormVolqBuild form(*dir_, {});
  wm.Open(form);
  // Empty raw files satisfy every raw input, so each step below stops instead on an input that an
  // earlier button derives, and the report names that button and its caption.
  for (const RawRecordFile& raw : kRawRecordFiles) WriteFile(raw.file, "");
  const struct {
    const char* button;
    const char* report;
  } cases[] = {
      {"Command6",
       "step stopped: missing input KETTONUM20180101.dat: the step did not run and changed "
       "nothing; write it first: press Command3 (UM(競走馬))"},
      {"Command13",
       "step stopped: missing input KETTONUM20180101Q.dat: the step did not run and changed "
       "nothing; write it first: press Command8 (血統Q、騎手)"},
      {"Command11",
       "step stopped: missing input HAHAHANNUM20180101.dat: the step did not run and changed "
       "nothing; write it first: press Command4 (SK（母産駒）)"},
  };
  for (const auto& c : cases) {
    // Cleared for each case, so the expected vector holds only this press's report.
    host.failures.clear();
    form.Press(c.button);
    EXPECT_EQ(host.failures, std::vector<std::string>{Cp932(c.report)}) << c.button;
  }
}

// A full disk under the first output: the step ends there, without its end
// message, and the report names what it kept.
TEST_F(FormVolqBuildTest, AStepStoppedByAFullDiskNamesTheOutputsItKept) {
  HeadlessHost host;
  WindowManager wm(host);
  FormVolqBuild form(*dir_, {});
  wm.Open(form);
  // One horse record and a former list, so the step has real output to write and the test can
  // check that the former list survives.
  WriteFile("UM20180101.dat", StepTest::Rec(kHorseLength, {{0, "UM"}, {2, "1"}}));
  WriteFile("KETTONUM20180101.dat", "former");
  {
    // The fault lasts only for this block: writes to UM20180101NEW.dat fail while Command3 runs.
    // The second report lists every output left as it was, including folders the step never
    // reached.
    testing::FullDiskFor full(faults_, {"UM20180101NEW.dat"});
    form.Press("Command3");
  }
  EXPECT_EQ(form.Text1.Text, "Text1");
  EXPECT_EQ(ReadFile("KETTONUM20180101.dat"), "former");
  EXPECT_EQ(host.failures,
            (std::vector<std::string>{
                "step stopped: close: cannot write UM20180101NEW.dat: No space "
                "left on device",
                "step stopped: not written, kept as they were: UM20180101NEW.dat, "
                "KETTONUM20180101.dat, KETTOMASSHO.dat, the files of KYOSOBA/ not reached, the "
                "files of KYOSOBAN/ not reached, OPTION1N/KYOSOBA.dat"}));
}

TEST_F(FormVolqBuildTest, StepsGetTheSharedCountAndReportWhatTheySkipped) {
  HeadlessHost host;
  WindowManager wm(host);
  FormVolqBuildWiring wiring;
  // The replacement step sets the shared count to 5 and raises a file failure inside frame.Do.
  // That failure is reported, and the step still returns its end message with the count after two
  // spaces.
  wiring.steps["Command6"] = [](StepContext& ctx) {
    ctx.RecordCount = 5;
    ctx.frame.Do("open", [] { FailFile("cannot open X.dat"); });
    return EndMessage("SE/UM 終わり", ctx.RecordCount);
  };
  int opened = 0;
  // Counts the calls, so two presses of Command9 must open two windows next to the main window,
  // three in all.
  wiring.open_extended = [&] {
    ++opened;
    return std::make_unique<Window>("FormX", "X");
  };
  FormVolqBuild form(*dir_, std::move(wiring));
  wm.Open(form);
  form.Press("Command6");
  EXPECT_EQ(ToUtf8(form.Text1.Text), "SE/UM 終わり  5");
  EXPECT_EQ(form.RecordCount, 5);
  ASSERT_EQ(host.failures.size(), 1u);
  EXPECT_EQ(host.failures[0], "open: cannot open X.dat");
  // Every click opens one more window beside the main window.
  form.Press("Command9");
  form.Press("Command9");
  EXPECT_EQ(opened, 2);
  EXPECT_EQ(wm.windows().size(), 3u);
}

// Progress at a step's yield points is shown under the button's caption.
TEST_F(FormVolqBuildTest, YieldPointsCarryTheCaption) {
  // Records each yield as "label done/total", so the label can be checked against the caption of
  // Command8.
  struct ProgressHost : HeadlessHost {
    std::vector<std::string> shown;
    void YieldPoint(const Window&, std::string_view label, int64_t done, int64_t total) override {
      shown.push_back(ToUtf8(label) + " " + std::to_string(done) + "/" + std::to_string(total));
    }
  } host;
  WindowManager wm(host);
  FormVolqBuildWiring wiring;
  wiring.steps["Command8"] = [](StepContext& ctx) {
    ctx.frame.Yield(1, 2);
    return EndMessage("終わり", 0);
  };
  FormVolqBuild form(*dir_, std::move(wiring));
  wm.Open(form);
  form.Press("Command8");
  EXPECT_EQ(host.shown, std::vector<std::string>{"血統Q、騎手 1/2"});
}

TEST_F(FormVolqBuildTest, NoSecondStepWhileOneRuns) {
  HeadlessHost host;
  WindowManager wm(host);
  FormVolqBuildWiring wiring;
  // Set only after the form is built, so the Command3 step can click Command4 in the middle of its
  // own run.
  FormVolqBuild* self = nullptr;
  int inner = 0;
  wiring.steps["Command3"] = [&](StepContext& ctx) {
    self->Command4_Click();  // a click that arrives at a yield point
    return EndMessage("UM 終わり", ctx.RecordCount);
  };
  wiring.steps["Command4"] = [&](StepContext&) {
    ++inner;
    return std::string("x");
  };
  FormVolqBuild form(*dir_, std::move(wiring));
  self = &form;
  wm.Open(form);
  form.Press("Command3");
  // The nested click runs no step and leads to one failure report, and the outer step still shows
  // its own end message.
  EXPECT_EQ(inner, 0);
  EXPECT_EQ(ToUtf8(form.Text1.Text), "UM 終わり  0");
  EXPECT_EQ(host.failures.size(), 1u);
}

}  // namespace
}  // namespace volq

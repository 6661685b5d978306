// The page in a real browser: the typed dialogue shows the screen model the
// plain-text program has for the same keys, the break key and its button,
// the end with its start-again, the printed report offered for download with
// the file printer's bytes and laid out for the print dialog, the keys of a
// phone's keyboard, and the page fitted to a laptop and to a phone held
// sideways.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, readdirSync, rmSync } from "node:fs";
import path from "node:path";
import { test } from "node:test";

import { answer, fileFormUrl, gridRows, gridText, openPage, startBrowser, waitForState } from "./browser.js";
import { inParallel, modelScreenTool, runNative, runProgram, soakSessionWriter, temporaryFolder, webBuild } from "./programs.js";

const typicalAnswers = ["1", "100", "220", "0", "12", "", "", "", ""];

// The screen model of the native engine once these keys are typed, as plain
// text mode takes them from standard input: the rows with trailing blanks
// removed, the empty rows at the bottom left out, as gridText gives the page's.
async function modelScreen(keys) {
  const { status, output } = await runProgram(modelScreenTool, [], keys);
  assert.equal(status, 0);
  return output.toString("latin1");
}

async function eventually(what, check, timeout = 10000) {
  const end = Date.now() + timeout;
  for (;;) {
    if (await check()) return;
    if (Date.now() > end) assert.fail(`${what} did not come within ${timeout} ms`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// Types a session's keys, each byte as the key the terminal sends for it (CR
// LF and LF are Enter, as a lone CR), and waits until the program waits for
// more or has ended.
async function typeSession(page, keys) {
  await page.evaluate((bytes) => {
    for (const key of bytes.replace(/\r\n/g, "\n").split("")) {
      const name = key === "\n" ? "Enter" : key === "\b" || key === "\x7f" ? "Backspace" : key;
      document.dispatchEvent(new KeyboardEvent("keydown", { key: name, bubbles: true, cancelable: true }));
    }
  }, keys);
  await page.waitForFunction(() => document.body.dataset.state === "ended" ||
    (document.body.dataset.state === "waiting"), { timeout: 120000, polling: 100 });
}

// The soak's sessions, without those with the break key (whose last words
// on the page, which waits for a key then, plain text mode does not write).
function soakSessions(t) {
  const folder = temporaryFolder(t, "page-soak");
  execFileSync(soakSessionWriter, [folder]);
  return readdirSync(folder).sort()
    .map((file) => ({ seed: file.replace(/\.keys$/, ""), keys: readFileSync(path.join(folder, file), "latin1") }))
    .filter((session) => !session.keys.includes("\x03"));
}

// The reports the page keeps, as its download gives them.
async function downloadedReports(page, folder) {
  const session = await page.createCDPSession();
  await session.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: folder });
  const file = path.join(folder, "spiraldo-report.txt");
  rmSync(file, { force: true });
  await page.click("#download");
  await eventually("the download", async () => existsSync(file) && !existsSync(file + ".crdownload"));
  return readFileSync(file);
}

test("the page from its host", async (t) => {
  const browser = await startBrowser(t);

  await t.test("reports cut short by a run error are kept as the file printer keeps them", async (t2) => {
    // The first three sessions whose printed report a run error cuts short:
    // a report heading with no window area after it.
    const folder = temporaryFolder(t2, "cut-short");
    const filePrinter = path.join(folder, "file-printer.txt");
    const cutShort = [];
    for (const session of soakSessions(t2)) {
      rmSync(filePrinter, { force: true });
      await runNative([], session.keys, { SPIRALDO_PRINTER: filePrinter });
      if (!existsSync(filePrinter)) continue;
      const printed = readFileSync(filePrinter);
      const text = printed.toString("latin1");
      if (text.split("CALCOLI RELATIVI").length === text.split("AREA FINESTRA").length) continue;
      cutShort.push({ ...session, printed });
      if (cutShort.length === 3) break;
    }
    assert.equal(cutShort.length, 3);
    for (const { seed, keys, printed } of cutShort) {
      const { page } = await openPage(browser);
      await typeSession(page, keys);
      assert.deepEqual(await downloadedReports(page, folder), printed, `seed ${seed}`);
      await page.close();
    }
  });

});

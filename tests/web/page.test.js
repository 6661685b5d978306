// The page in a real browser: the typed dialogue shows the screen model the
// plain-text program has for the same keys, the break key and its button,
// the end with its start-again, the printed report offered for download with
// the file printer's bytes (cut short by a run error too) and laid out for
// the print dialog, the keys of a
// phone's keyboard, and the page fitted to a laptop and to a phone held
// sideways.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, readdirSync, rmSync } from "node:fs";
import path from "node:path";
import { test } from "node:test";

import { answer, fileFormUrl, gridRows, gridText, openPage, startBrowser, waitForState } from "./browser.js";
import { eventually, inParallel, modelScreen, runNative, soakSessionWriter, temporaryFolder, webBuild } from "./programs.js";

const typicalAnswers = ["1", "100", "220", "0", "12", "", "", "", ""];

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

  await t.test("the typed typical run shows the plain-text model's screen after each answer", async () => {
    const { page, errors, requests } = await openPage(browser);
    assert.equal(await gridText(page), await modelScreen(""));
    // The page's own files from its host, nothing else.
    const files = new Set(requests.map((url) => new URL(url).pathname));
    for (const file of ["/", "/spiraldo.css", "/spiraldo.js", "/spiraldo.wasm"]) assert.ok(files.has(file), `${file} in ${[...files]}`);
    assert.ok(requests.every((url) => url.startsWith(page.url())), requests.join(" "));
    let keys = "";
    for (const text of typicalAnswers) {
      await answer(page, text);
      keys += text + "\n";
      assert.equal(await gridText(page), await modelScreen(keys), `after the keys ${JSON.stringify(keys)}`);
    }
    // Back at the menu, the grid is still 80 by 25 and the cursor after the question.
    const rows = await gridRows(page);
    assert.equal(rows.length, 25);
    assert.ok(rows.every((row) => row.length === 80));
    const cursor = await page.$eval(".cursor", (cell) => {
      const before = cell.previousSibling.textContent.split("\n");
      return { row: before.length, column: before[before.length - 1].length + 1 };
    });
    assert.deepEqual(cursor, { row: 14, column: 22 });
    assert.deepEqual(errors, []);
    await page.close();
  });

  await t.test("the editing keys and a refused key work as on the terminal", async () => {
    const { page } = await openPage(browser);
    await page.keyboard.type("1");
    await page.keyboard.press("Enter");
    await waitForState(page, "waiting");
    // 1050, the 5 taken out with Backspace, the 1 with Home and Delete, Escape refused.
    await page.keyboard.type("1050");
    for (const key of ["ArrowLeft", "Backspace", "Home", "Delete", "Escape", "End"]) await page.keyboard.press(key);
    await page.keyboard.press("Enter");
    await page.waitForFunction(() => document.body.dataset.state === "waiting");
    // The answer left is 00, as if typed so: the same screen.
    assert.equal(await gridText(page), await modelScreen("1\n00\n"));
    assert.equal(await page.$eval("#screen", (screen) => screen.textContent.split("\n")[7].trimEnd()), "POTENZA PRIMARIA =VA 00");
    await page.close();
  });

  for (const [how, press] of [
    ["Ctrl+C", async (page) => { await page.keyboard.down("Control"); await page.keyboard.press("c"); await page.keyboard.up("Control"); }],
    ["the break button", async (page) => page.click("#break")],
  ]) {
    await t.test(`${how} at a question is the break key; a key then ends the program, which can start again`, async () => {
      const { page } = await openPage(browser);
      await answer(page, "1");
      await page.keyboard.type("22");
      await press(page);
      await eventually("the break's last words", async () => (await gridText(page)).includes("Premere un tasto per tornare al sistema"));
      const text = await gridText(page);
      assert.match(text, /POTENZA PRIMARIA =VA 22\*Interruzione\*\nPremere un tasto per tornare al sistema\n$/);
      assert.equal(await page.$eval("#ended", (notice) => notice.hidden), true);
      await waitForState(page, "waiting");
      await page.keyboard.press("x");
      await waitForState(page, "ended");
      assert.equal(await page.$eval("#ended", (notice) => notice.hidden), false);
      // Keys after the end are nobody's; Enter on the start-again button,
      // which has the focus, starts the program again.
      await page.keyboard.type("1");
      assert.equal(await gridText(page), text);
      assert.equal(await page.evaluate(() => document.activeElement.id), "restart");
      await page.keyboard.press("Enter");
      await waitForState(page, "waiting");
      assert.equal(await gridText(page), await modelScreen(""));
      assert.equal(await page.$eval("#ended", (notice) => notice.hidden), true);
      await answer(page, "1");
      assert.equal(await gridText(page), await modelScreen("1\n"));
      await page.close();
    });
  }

  await t.test("Ctrl+C with text selected copies and leaves the dialogue alone", async () => {
    const { page } = await openPage(browser);
    await page.evaluate(() => {
      const range = document.createRange();
      range.selectNodeContents(document.getElementById("screen"));
      window.getSelection().removeAllRanges();
      window.getSelection().addRange(range);
    });
    await page.keyboard.down("Control");
    await page.keyboard.press("c");
    await page.keyboard.up("Control");
    await page.evaluate(() => window.getSelection().removeAllRanges());
    await answer(page, "1");
    assert.equal(await gridText(page), await modelScreen("1\n"));
    await page.close();
  });

  await t.test("choice 3 ends the program, and the page says so and starts again", async () => {
    const { page } = await openPage(browser);
    await answer(page, "3");
    await waitForState(page, "ended");
    assert.equal(await page.$eval("#ended", (notice) => notice.hidden), false);
    assert.match(await page.$eval("#ended", (notice) => notice.textContent), /terminato/);
    await page.click("#restart");
    await waitForState(page, "waiting");
    assert.equal(await gridText(page), await modelScreen(""));
    await page.close();
  });

  await t.test("a report on the printer is offered for download with the file printer's bytes, and to the print dialog", async (t2) => {
    const folder = temporaryFolder(t2, "download");
    const { page } = await openPage(browser);
    const session = await page.createCDPSession();
    await session.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: folder });
    assert.equal(await page.$eval("#download", (button) => button.disabled), true);
    const keys = ["1", "100", "220", "0", "12", "", "", "S", "2", "50", "380", "0", "24", "", "", "S"];
    for (const text of keys) await answer(page, text);
    const filePrinter = path.join(folder, "file-printer.txt");
    await runNative([], keys.join("\n") + "\n", { SPIRALDO_PRINTER: filePrinter });
    const expected = readFileSync(filePrinter);
    assert.ok(expected.length > 0);

    await page.click("#download");
    const downloaded = path.join(folder, "spiraldo-report.txt");
    await eventually("the download", async () => existsSync(downloaded) && readFileSync(downloaded).length === expected.length);
    assert.deepEqual(readFileSync(downloaded), expected);

    // The print dialog's page: the report alone, its lines as the bytes end them.
    await page.emulateMediaType("print");
    const printed = await page.evaluate(() => ({
      text: document.getElementById("printout").innerText,
      screenShown: document.getElementById("screen").getClientRects().length > 0,
      font: getComputedStyle(document.getElementById("printout")).fontFamily,
    }));
    assert.equal(printed.text.replace(/\n$/, ""), expected.toString("latin1").replace(/\r\n/g, "\n").replace(/\n$/, ""));
    assert.equal(printed.screenShown, false);
    assert.match(printed.font, /mono/i);
    await page.close();
  });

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

  await t.test("a phone's keyboard types through the field it brings up", async () => {
    const { page } = await openPage(browser, { width: 800, height: 360, isMobile: true, hasTouch: true });
    await page.tap("#screen");
    assert.equal(await page.evaluate(() => document.activeElement.id), "keys");
    // The characters come as text put into the field, with no key codes.
    for (const character of "1") await page.keyboard.sendCharacter(character);
    await page.keyboard.press("Enter");
    await waitForState(page, "waiting");
    for (const character of "125") await page.keyboard.sendCharacter(character);
    await page.evaluate(() => {
      const field = document.getElementById("keys");
      field.dispatchEvent(new InputEvent("beforeinput", { inputType: "deleteContentBackward", bubbles: true, cancelable: true }));
      field.dispatchEvent(new InputEvent("beforeinput", { inputType: "insertText", data: "0", bubbles: true, cancelable: true }));
      field.dispatchEvent(new InputEvent("beforeinput", { inputType: "insertLineBreak", bubbles: true, cancelable: true }));
    });
    await page.waitForFunction(() => document.body.dataset.state === "waiting" && /VA 120/.test(document.getElementById("screen").textContent));
    assert.equal(await gridText(page), await modelScreen("1\n125\b0\n"));
    await page.close();
  });

  // A desktop's windows, and phones held sideways (the grid scaled to their
  // screen; a desktop's font follows its zoom instead).
  const phone = { isMobile: true, hasTouch: true };
  for (const viewport of [{ width: 1366, height: 768 }, { width: 1920, height: 1080 }, { width: 844, height: 390, ...phone },
                          { width: 640, height: 360, ...phone }]) {
    await t.test(`the whole grid and its buttons fit a ${viewport.isMobile ? "phone's screen" : "window"} of ${viewport.width}x${viewport.height}`, async () => {
      const { page } = await openPage(browser, viewport);
      const boxes = await page.evaluate(() => {
        const box = (id) => document.getElementById(id).getBoundingClientRect().toJSON();
        const cursor = document.querySelector(".cursor").getBoundingClientRect();
        return { screen: box("screen"), bar: box("bar"), cell: { width: cursor.width, height: cursor.height } };
      });
      for (const [name, box] of Object.entries({ screen: boxes.screen, bar: boxes.bar })) {
        assert.ok(box.left >= 0 && box.right <= viewport.width, `${name} fits the width: ${JSON.stringify(box)}`);
        assert.ok(box.top >= 0 && box.bottom <= viewport.height, `${name} fits the height: ${JSON.stringify(box)}`);
      }
      // Scaled as a whole: 80 cells across, 25 rows down, none cut off.
      assert.ok(boxes.screen.width >= 80 * boxes.cell.width, JSON.stringify(boxes));
      assert.ok(boxes.screen.height >= 25 * boxes.cell.height * 0.99, JSON.stringify(boxes));
      // Readable: the cells are not shrunk to nothing, and fill most of the width or the height.
      assert.ok(boxes.cell.height >= 8, JSON.stringify(boxes.cell));
      assert.ok(boxes.screen.width > 0.75 * viewport.width || boxes.screen.bottom > 0.75 * viewport.height);
      await page.close();
    });
  }

  await t.test("soak sessions typed into the page end on the plain-text model's screen", async (t2) => {
    // A browser of its own: six tabs at once in the browser the tests before
    // used at times lose their session in it (Target.createTarget).
    const soakBrowser = await startBrowser(t2);
    const sessions = soakSessions(t2).slice(0, 48);
    const failures = [];
    const endings = new Set();
    await inParallel(sessions, 6, async ({ seed, keys }) => {
      // The page opened from a file, as the form with the WebAssembly inside.
      const { page, errors } = await openPage(soakBrowser, undefined, fileFormUrl);
      await typeSession(page, keys);
      const expected = await modelScreen(keys);
      const shown = await gridText(page);
      endings.add(shown);
      if (shown !== expected) failures.push(`seed ${seed}:\n${shown}--- the model ---\n${expected}`);
      if (errors.length > 0) failures.push(`seed ${seed}: ${errors.join("; ")}`);
      await page.close();
    });
    assert.deepEqual(failures.slice(0, 3), []);
    // The sessions end all over the dialogue, or the comparison says little.
    assert.equal(sessions.length, 48);
    assert.ok(endings.size > 24, `only ${endings.size} different last screens`);
  });

  await t.test("a screenshot of the report screen is kept", async () => {
    const { page } = await openPage(browser);
    for (const text of typicalAnswers.slice(0, 8)) await answer(page, text);
    assert.match(await gridText(page), /AREA FINESTRA LAMIERINO =  4  CMq/);
    const artifacts = path.join(webBuild, "artifacts");
    mkdirSync(artifacts, { recursive: true });
    const file = path.join(artifacts, "report-screen.png");
    await page.screenshot({ path: file });
    assert.ok(readFileSync(file).length > 1000);
    await page.close();
  });
});

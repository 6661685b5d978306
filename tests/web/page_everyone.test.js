// The page for every user: keyboards that compose their text (a phone's
// suggestions, dead keys, input methods) and AltGr, Tab, what a screen reader
// hears, zoom, forced colors and less motion, the strict policy, the app
// offline and its manifest, a phone held upright, the reports kept and the
// screen saved and printed, the end, and axe-core's rules at each stage.
import assert from "node:assert/strict";
import { existsSync, readFileSync } from "node:fs";
import { createRequire } from "node:module";
import path from "node:path";
import { test } from "node:test";

import { answer, gridRows, gridText, openPage, startBrowser, startServer, waitForState } from "./browser.js";
import { eventually, modelScreen, temporaryFolder } from "./programs.js";

const typicalAnswers = ["1", "100", "220", "0", "12", "", "", "", ""];
const axeSource = readFileSync(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");

const row = async (page, number) => (await gridRows(page))[number - 1].trimEnd();

// Every text the live region is given, from the page's start on.
async function listen(page) {
  await page.evaluateOnNewDocument(() => {
    window.spokenLog = [];
    document.addEventListener("DOMContentLoaded", () => {
      const spoken = document.getElementById("spoken");
      new MutationObserver(() => window.spokenLog.push(spoken.textContent.trim()))
        .observe(spoken, { childList: true, characterData: true, subtree: true });
    });
  });
}
const heardSince = async (page, from) => (await page.evaluate(() => window.spokenLog)).slice(from).join("\n");
const heardCount = async (page) => page.evaluate(() => window.spokenLog.length);

async function axeViolations(page) {
  if (!(await page.evaluate(() => typeof window.axe === "object"))) await page.evaluate(axeSource);
  const violations = await page.evaluate(async () => (await window.axe.run(document)).violations);
  return violations.map((violation) => `${violation.id}: ${violation.nodes.map((node) => node.target.join(" ")).join(", ")}`);
}

async function downloadsTo(page, folder) {
  const session = await page.createCDPSession();
  await session.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: folder });
}

async function downloaded(file) {
  await eventually(`the download of ${path.basename(file)}`, async () => existsSync(file) && !existsSync(file + ".crdownload"));
  return readFileSync(file);
}

test("the page for everyone", async (t) => {
  const browser = await startBrowser(t);

  await t.test("composed text is typed once, when committed; dead keys, input methods and AltGr", async () => {
    const { page } = await openPage(browser);
    await listen(page);
    await page.reload();
    await waitForState(page, "waiting");
    await answer(page, "1");
    const session = await page.createCDPSession();
    const compose = async (updates, commit) => {
      for (const text of updates) {
        await session.send("Input.imeSetComposition", { text, selectionStart: text.length, selectionEnd: text.length });
        // The field holds the composition while it runs: nothing reset, nothing typed.
        assert.equal(await page.$eval("#keys", (field) => field.value.trim()), text);
      }
      await session.send("Input.insertText", { text: commit });
      await page.waitForFunction(() => document.body.dataset.state === "waiting");
    };
    const clear = async () => { for (let i = 0; i < 4; ++i) await page.keyboard.press("Backspace"); };
    const cases = [
      { what: "a phone's suggestions", updates: ["1", "12", "120"], commit: "120", shows: "POTENZA PRIMARIA =VA 120" },
      { what: "a dead key and a blank", updates: ["^"], commit: "^", shows: "POTENZA PRIMARIA =VA ^" },
      // A letter the dialogue cannot take is refused, as on the terminal.
      { what: "a dead key and e", updates: ["^"], commit: "ê", shows: "POTENZA PRIMARIA =VA", refused: true },
      { what: "an input method", updates: ["k", "か", "かn", "かな"], commit: "かな", shows: "POTENZA PRIMARIA =VA", refused: true },
    ];
    for (const { what, updates, commit, shows, refused } of cases) {
      const before = await heardCount(page);
      await compose(updates, commit);
      assert.equal(await row(page, 8), shows, what);
      assert.equal((await heardSince(page, before)).includes("Tasto non accettato."), Boolean(refused), what);
      await clear();
    }
    // AltGr (Ctrl and Alt together, as Windows sends it) types its character.
    await session.send("Input.dispatchKeyEvent", { type: "keyDown", modifiers: 3, key: "@", code: "Quote", text: "@", windowsVirtualKeyCode: 222 });
    await session.send("Input.dispatchKeyEvent", { type: "keyUp", modifiers: 3, key: "@", code: "Quote", windowsVirtualKeyCode: 222 });
    await page.waitForFunction(() => document.body.dataset.state === "waiting");
    assert.equal(await row(page, 8), "POTENZA PRIMARIA =VA @");
    await clear();
    // The rest pasted, with a CR LF line end: Enter once.
    await compose(["1", "10"], "10");
    await page.$eval("#keys", (field) => field.dispatchEvent(
      new InputEvent("beforeinput", { inputType: "insertFromPaste", data: "0\r\n", bubbles: true, cancelable: true })));
    await page.waitForFunction(() => document.body.dataset.state === "waiting" && /V 1 =/.test(document.getElementById("screen").textContent));
    assert.equal(await gridText(page), await modelScreen("1\n100\n"));
    await page.close();
  });

  await t.test("Tab leaves the focus on the grid, which shows a ring: the answer and Enter reach the program", async () => {
    const { page } = await openPage(browser);
    await answer(page, "1");
    await page.keyboard.press("Tab");
    await page.keyboard.down("Shift");
    await page.keyboard.press("Tab");
    await page.keyboard.up("Shift");
    assert.equal(await page.evaluate(() => document.activeElement.id), "keys");
    const ring = await page.$eval("#screen", (screen) => ({ style: getComputedStyle(screen).outlineStyle, width: parseFloat(getComputedStyle(screen).outlineWidth) }));
    assert.equal(ring.style, "solid");
    assert.ok(ring.width >= 2, JSON.stringify(ring));
    await answer(page, "100");
    const text = await gridText(page);
    assert.doesNotMatch(text, /Interruzione/);
    assert.equal(await page.evaluate(() => document.body.dataset.state), "waiting");
    // Tab is refused as the terminal refuses it, and so the screen is the model's.
    assert.equal(text, await modelScreen("1\n\t\t100\n"));
    await page.close();
  });

  await t.test("the live region reads each question, the answer offered, refusals, warnings and the report", async () => {
    const { page } = await openPage(browser);
    await listen(page);
    await page.reload();
    await waitForState(page, "waiting");
    assert.match(await heardSince(page, 0), /M E N U[^]*QUALE \?$/);
    // Nine taps scroll the screen: from then on every question stands on row 24.
    const steps = [
      ["1", /^DARE I VALORI < ZERO SE INCOGNITI >\nPOTENZA PRIMARIA =VA$/],
      ["abc", /^Ricominciare da capo\nPOTENZA PRIMARIA =VA$/],
      ["3", /^VALORE MINIMO 5 VA \(W\)\nPOTENZA PRIMARIA =VA$/],
      ["100", /^TENSIONI PRIMARIE < ZERO PER FINIRE >\nV 1 =$/],
      ...[110, 120, 130, 140, 150, 160, 170].map((volts, i) => [String(volts), new RegExp(`^V ${i + 2} =$`)]),
      ["180", /^V 9 =$/],
      ["190", /^TENSIONI-CORRENTI SECONDARIE <0=FINE>\nV 1 =$/],
      ["12", /^A 1 = 7\.4$/],
      ["", /^MOLTIPLICATORE CALCOLO INGOMBRO {2}AVVOLGIMENTI {3}<1\.2 - 3>= 1\.3$/],
      ["", /^STAMPANTE O VIDEO \? <S\/V>$/],
      // The report scrolls past the top of the screen: its first rows are read too.
      ["", /^CALCOLI RELATIVI AD UN TRASFORMATORE\nMONOFASE DA VA = {2}100\n[^]*V = 180 - 190 [^]*V = 0 - 110 [^]*SECONDARIO:\nV = 12 {2}V [^]*AREA FINESTRA LAMIERINO = {2}5\.1 {2}CMq$/],
    ];
    for (const [text, heard] of steps) {
      const before = await heardCount(page);
      await answer(page, text);
      assert.match(await heardSince(page, before), heard, `after ${JSON.stringify(text)}`);
    }
    assert.equal((await gridRows(page))[23].trimEnd(), "");
    // A key refused (the bell), and the printed report.
    let before = await heardCount(page);
    await answer(page, "");
    await page.keyboard.press("Escape");
    await page.waitForFunction(() => document.body.dataset.state === "waiting");
    assert.match(await heardSince(page, before), /QUALE \?\nTasto non accettato\.$/);
    for (const text of ["1", "100", "220", "0", "12", "", ""]) await answer(page, text);
    before = await heardCount(page);
    await answer(page, "S");
    assert.match(await heardSince(page, before), /^Rapporto stampato nella pagina: si può scaricare o stampare\.\n[^]*M E N U/);
    before = await heardCount(page);
    await answer(page, "3");
    assert.match(await heardSince(page, before), /^Il programma è terminato\./);
    await page.close();
  });

  await t.test("zoom at 100, 200 and 400 %: the glyphs grow, the grid stays 80 by 25", async () => {
    const { page } = await openPage(browser);
    const heights = [];
    for (const zoom of [1, 2, 4]) {
      // The browser's zoom: fewer CSS pixels across, more device pixels to each.
      await page.setViewport({ width: Math.round(1366 / zoom), height: Math.round(768 / zoom), deviceScaleFactor: zoom });
      const grid = await page.evaluate(() => {
        const cell = document.querySelector(".cursor").getBoundingClientRect();
        const screen = document.getElementById("screen");
        return { cell: { width: cell.width, height: cell.height }, width: screen.clientWidth, height: screen.clientHeight,
                 rows: screen.textContent.split("\n").map((line) => line.length) };
      });
      heights.push(grid.cell.height * zoom);
      assert.deepEqual(grid.rows, Array(25).fill(80));
      assert.ok(grid.width >= 80 * grid.cell.width && grid.height >= 25 * grid.cell.height * 0.99, JSON.stringify(grid));
    }
    assert.ok(heights[0] < heights[1] && heights[1] < heights[2], `device pixels: ${heights}`);
    await page.close();
  });

  await t.test("forced colors: the cursor and the bell in system colors; less motion: no flash", async () => {
    const { page } = await openPage(browser);
    const bellLooks = () => page.evaluate(() => new Promise((resolve) => {
      const screen = document.getElementById("screen");
      new MutationObserver((_, observer) => {
        if (!screen.classList.contains("bell")) return;
        observer.disconnect();
        const style = getComputedStyle(screen);
        resolve({ outline: style.outlineStyle, background: style.backgroundColor, shadow: style.boxShadow });
      }).observe(screen, { attributes: true, attributeFilter: ["class"] });
      document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true, cancelable: true }));
    }));
    const quiet = await bellLooks();
    const session = await page.createCDPSession();
    const emulate = (features) => session.send("Emulation.setEmulatedMedia", { features });
    await emulate([{ name: "forced-colors", value: "active" }]);
    const colors = await page.evaluate(() => ({
      cursor: getComputedStyle(document.querySelector(".cursor")).backgroundColor,
      screen: getComputedStyle(document.getElementById("screen")).backgroundColor,
    }));
    assert.notEqual(colors.cursor, colors.screen);
    assert.equal((await bellLooks()).outline, "solid");
    await emulate([{ name: "prefers-reduced-motion", value: "reduce" }]);
    const reduced = await bellLooks();
    assert.notEqual(quiet.background, "rgb(0, 0, 0)");  // the flash
    assert.equal(reduced.background, "rgb(0, 0, 0)");
    assert.notEqual(reduced.shadow, "none");
    await page.close();
  });

  await t.test("under the strict policy the typical run works and nothing is blocked or missing", async () => {
    const page = await browser.newPage();
    const session = await page.createCDPSession();
    const logged = [];
    session.on("Log.entryAdded", ({ entry }) => { if (entry.level === "error" || entry.source === "security") logged.push(entry.text); });
    session.on("Network.loadingFailed", (event) => logged.push(`${event.errorText} ${event.blockedReason || ""}`));
    session.on("Network.responseReceived", ({ response }) => { if (response.status >= 400) logged.push(`${response.url} ${response.status}`); });
    await session.send("Log.enable");
    await session.send("Network.enable");
    await page.close();
    const opened = await openPage(browser);
    const watch = await opened.page.createCDPSession();
    watch.on("Log.entryAdded", ({ entry }) => { if (entry.level === "error" || entry.source === "security") logged.push(entry.text); });
    await watch.send("Log.enable");
    await opened.page.evaluate(() => {
      window.violations = [];
      document.addEventListener("securitypolicyviolation", (event) => window.violations.push(event.violatedDirective));
    });
    let keys = "";
    for (const text of typicalAnswers) {
      await answer(opened.page, text);
      keys += text + "\n";
    }
    assert.equal(await gridText(opened.page), await modelScreen(keys));
    const policy = (await opened.page.evaluate(() => fetch(location.href).then((response) => response.headers.get("content-security-policy"))));
    assert.equal(policy, "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'");
    assert.deepEqual(await opened.page.evaluate(() => window.violations), []);
    assert.deepEqual([...logged, ...opened.errors], []);
    // Nothing inline: no script or style in the page itself.
    assert.deepEqual(await opened.page.evaluate(() => [...document.querySelectorAll("script:not([src]), style, [style]")].length), 0);
    await opened.page.close();
  });

  await t.test("after one visit the page starts and runs with the network cut; its manifest is valid", async () => {
    const server = await startServer();
    const first = await openPage(browser, undefined, server.url);
    await first.page.evaluate(() => navigator.serviceWorker.ready);
    await eventually("the files kept", () => first.page.evaluate(async () => (await (await caches.open("spiraldo")).keys()).length >= 7));
    const session = await first.page.createCDPSession();
    const manifest = await session.send("Page.getAppManifest");
    assert.deepEqual(manifest.errors, []);
    const data = JSON.parse(manifest.data);
    assert.equal(data.display, "standalone");
    assert.equal(data.orientation, "landscape");
    assert.ok(data.icons.some((icon) => icon.src === "spiraldo.svg" && icon.type === "image/svg+xml"), manifest.data);
    const { installabilityErrors } = await session.send("Page.getInstallabilityErrors");
    assert.deepEqual(installabilityErrors, []);
    await first.page.close();

    await server.stop();
    const page = await browser.newPage();
    const cut = await page.createCDPSession();
    await cut.send("Network.enable");
    await cut.send("Network.emulateNetworkConditions", { offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
    await page.goto(server.url);
    await waitForState(page, "waiting");
    let keys = "";
    for (const text of typicalAnswers) {
      await answer(page, text);
      keys += text + "\n";
    }
    assert.equal(await gridText(page), await modelScreen(keys));
    await page.close();
  });

  await t.test("a phone held upright: the grid across its width, a hint to turn it, buttons a finger can hit", async () => {
    const { page } = await openPage(browser, { width: 390, height: 844, isMobile: true, hasTouch: true });
    const layout = await page.evaluate(() => {
      const box = (element) => element.getBoundingClientRect().toJSON();
      return {
        screen: box(document.getElementById("screen")),
        turn: document.getElementById("turn").checkVisibility() ? document.getElementById("turn").textContent : null,
        buttons: [...document.querySelectorAll("#bar button")].map((button) => box(button).height),
      };
    });
    assert.ok(layout.screen.left >= 0 && layout.screen.right <= 390 && layout.screen.width > 0.9 * 390, JSON.stringify(layout.screen));
    assert.match(layout.turn, /Girare il telefono/);
    assert.ok(layout.buttons.length >= 4 && layout.buttons.every((height) => height >= 44), JSON.stringify(layout.buttons));
    await page.close();
  });

  await t.test("the help line, the screen saved and printed, the prompt before reports are lost, the end", async (t2) => {
    const folder = temporaryFolder(t2, "everyone");
    const { page } = await openPage(browser);
    await downloadsTo(page, folder);
    const help = await page.$eval("#help", (line) => ({ text: line.textContent, shown: line.checkVisibility() }));
    assert.ok(help.shown);
    for (const words of ["Invio", "Ctrl+C", "S"]) assert.ok(help.text.includes(words), help.text);

    // Ctrl+P with no report prints the screen.
    await page.emulateMediaType("print");
    const printed = await page.evaluate(() => ({
      screen: document.getElementById("screen").checkVisibility(), printout: document.getElementById("printout").checkVisibility(),
    }));
    assert.deepEqual(printed, { screen: true, printout: false });
    await page.emulateMediaType("screen");

    // A report on the screen (V) saved as it stands.
    for (const text of typicalAnswers.slice(0, 8)) await answer(page, text);
    const shown = await gridText(page);
    assert.match(shown, /AREA FINESTRA LAMIERINO/);
    await page.click("#save-screen");
    assert.equal((await downloaded(path.join(folder, "spiraldo-screen.txt"))).toString("latin1"), shown.replace(/\n/g, "\r\n"));

    // A printed report not yet downloaded: closing the tab asks first.
    for (const text of ["", "1", "100", "220", "0", "12", "", "", "S"]) await answer(page, text);
    const dialog = new Promise((resolve) => page.once("dialog", async (asked) => { resolve(asked.type()); await asked.dismiss(); }));
    await page.close({ runBeforeUnload: true });
    assert.equal(await dialog, "beforeunload");
    assert.equal(page.isClosed(), false);

    // Downloaded, it goes without a word; the end first says so plainly.
    await page.keyboard.down("Control");
    await page.keyboard.press("s");
    await page.keyboard.up("Control");
    await downloaded(path.join(folder, "spiraldo-report.txt"));
    await answer(page, "3");
    await waitForState(page, "ended");
    const end = await page.evaluate(() => ({
      notice: document.getElementById("ended").checkVisibility() ? document.getElementById("ended").textContent : null,
      breakDisabled: document.getElementById("break").disabled,
    }));
    assert.match(end.notice, /Il programma è terminato\.[^]*Ricomincia/);
    assert.equal(end.breakDisabled, true);
    let asked = false;
    page.once("dialog", async (question) => { asked = true; await question.accept(); });
    const closed = new Promise((resolve) => page.once("close", resolve));
    await page.close({ runBeforeUnload: true });
    await closed;
    assert.equal(asked, false);
  });

  await t.test("axe-core finds nothing at the menu, a question, a warning, a report and the end", async () => {
    const { page } = await openPage(browser);
    const stages = [["the menu", []], ["a question", ["1"]], ["a warning", ["3"]], ["a report", ["100", "220", "0", "12", "", "", ""]], ["the end", ["", "3"]]];
    for (const [stage, answers] of stages) {
      for (const text of answers) await answer(page, text);
      assert.deepEqual(await axeViolations(page), [], stage);
    }
    await page.close();
  });
});

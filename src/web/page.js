// The page's side of the program, appended to the program's script: the
// grid, the keys (a desktop keyboard, a phone's, dead keys and input
// methods), what a screen reader hears, the reports kept, printed and saved,
// and the offline copy of the page.
"use strict";
(function () {
  const COLUMNS = 80, ROWS = 25;
  // The keys as the program takes them: a character by its code, the named
  // keys past every character code (the order of the program's key kinds).
  const NAMED = 0x110000;
  const KIND = { enter: 1, backspace: 2, brk: 3, left: 4, right: 5, home: 6, end: 7, del: 8, other: 9 };
  const NAMED_KEYS = {
    Enter: KIND.enter, Backspace: KIND.backspace, Delete: KIND.del,
    ArrowLeft: KIND.left, ArrowRight: KIND.right, Home: KIND.home, End: KIND.end,
    // Keys the dialogue cannot take: refused with the bell, as on a terminal.
    // Tab among them, so that it never moves the focus (and Enter) to a button.
    Escape: KIND.other, ArrowUp: KIND.other, ArrowDown: KIND.other, Insert: KIND.other,
    PageUp: KIND.other, PageDown: KIND.other, Tab: KIND.other,
  };
  const EDITING = new Set([KIND.backspace, KIND.del, KIND.left, KIND.right, KIND.home, KIND.end, KIND.other]);

  const byId = (id) => document.getElementById(id);
  const screen = byId("screen");
  const spoken = byId("spoken");
  const keysField = byId("keys");
  const endedNotice = byId("ended");
  const breakButton = byId("break");
  const downloadButton = byId("download");
  const saveScreenButton = byId("save-screen");
  const printButton = byId("print");
  const printout = byId("printout");

  let keys = [];          // typed, not yet taken by the program
  let waiting = null;     // the program's wait for a key
  let running = false;
  let composing = false;  // an input method's (or a dead key's) text under way
  const reports = [];     // the printer's bytes, report after report
  let unsaved = false;    // reports printed since the last download

  // ---- The grid ----------------------------------------------------------

  const blankRow = " ".repeat(COLUMNS);
  let shownRows = Array(ROWS).fill(blankRow);

  function rowsOf(cells) {
    const rows = [];
    for (let row = 0; row < ROWS; ++row)
      rows.push(String.fromCharCode.apply(null, cells.subarray(row * COLUMNS, (row + 1) * COLUMNS)));
    return rows;
  }

  function show(cells, row, column) {
    const rows = rowsOf(cells);
    const before = rows.slice(0, row - 1).join("\n") + (row > 1 ? "\n" : "") + rows[row - 1].slice(0, column - 1);
    const cursor = document.createElement("span");
    cursor.className = "cursor";
    cursor.textContent = rows[row - 1][column - 1];
    const after = rows[row - 1].slice(column) + (row < ROWS ? "\n" : "") + rows.slice(row).join("\n");
    screen.replaceChildren(document.createTextNode(before), cursor, document.createTextNode(after));
    shownRows = rows;
    hear(rows, row);
  }

  // ---- What a screen reader hears -----------------------------------------
  // The live region follows the screen model: whatever the program wrote
  // since it last waited is read when it waits again (for a key, in a pause,
  // at the end), row by row, and so are the rows that scrolled off the top or
  // were cleared meanwhile. The echo of the answer being typed is left to
  // the screen reader's own echo.

  let heard = null;        // the rows as last read out (or typed by the user)
  let lastKind = null;     // what the last key taken was: "edit", "line" or null
  const news = [];

  // What a row says that it did not say before: the text added after what
  // it had, or the whole row when it was written over.
  function addedText(was, now) {
    const kept = was.trimEnd();
    return (kept !== "" && now.startsWith(kept) ? now.slice(kept.length) : now).trim();
  }

  function hearRows(rows, cursorRow) {
    const old = heard || Array(ROWS).fill(blankRow);
    heard = rows;
    const changed = [];
    for (let row = 0; row < ROWS; ++row)
      if (old[row] !== rows[row]) changed.push(row);
    // A key that edits the answer changes its own row (two with a wrap): the echo.
    if (lastKind === "edit" && cursorRow !== null && changed.every((row) => row >= cursorRow - 2 && row <= cursorRow - 1)) return;
    for (const row of changed) {
      const text = addedText(old[row], rows[row]);
      if (text !== "") news.push(text);
    }
  }

  function hear(rows, cursorRow) { hearRows(rows, cursorRow); }

  // The top row leaves the scrolling area (rows 1 to 24): what it said new
  // is heard now, and the rows heard move up with the screen.
  function rowLeft(text) {
    const old = heard || Array(ROWS).fill(blankRow);
    const added = addedText(old[0], text.padEnd(COLUMNS));
    if (added !== "") news.push(added);
    heard = [...old.slice(1, ROWS - 1), blankRow, old[ROWS - 1]];
  }

  function cleared(cells) {
    hearRows(rowsOf(cells), null);
    heard = Array(ROWS).fill(blankRow);
  }

  function say(text) { news.push(text); }

  function speak() {
    if (news.length === 0) return;
    let text = news.join("\n");
    news.length = 0;
    // The same words again (a second refused key) are still a change to read.
    if (text === spoken.textContent) text += "\u00a0";
    spoken.textContent = text;
  }

  // ---- The program's calls -------------------------------------------------

  function bell() {
    say("Tasto non accettato.");
    screen.classList.remove("bell");
    void screen.offsetWidth;  // the flash starts again for a bell during one
    screen.classList.add("bell");
    setTimeout(() => screen.classList.remove("bell"), matchMedia("(prefers-reduced-motion: reduce)").matches ? 700 : 80);
  }

  // What the program is doing, for whoever watches the page (the tests):
  // waiting for a key, working, or ended.
  function setState(state) { document.body.dataset.state = state; }

  // The key the program takes next, and what it does to the screen.
  function taken(code) {
    lastKind = code === NAMED + KIND.enter || code === NAMED + KIND.brk ? "line"
      : code >= NAMED && !EDITING.has(code - NAMED) ? null : "edit";
    return code;
  }

  function type(code) {
    if (!running) return;
    if (waiting) {
      const resolve = waiting;
      waiting = null;
      setState("working");
      resolve(taken(code));
    } else {
      keys.push(code);
    }
  }

  // Text put in at once (pasted, committed): its line ends, CR LF among them, are Enter once each.
  function typeText(text) {
    for (const character of text.replace(/\r\n?/g, "\n")) type(character === "\n" ? NAMED + KIND.enter : character.codePointAt(0));
  }

  function nextKey() {
    if (keys.length > 0) return Promise.resolve(taken(keys.shift()));
    speak();
    setState("waiting");
    return new Promise((resolve) => { waiting = resolve; });
  }

  function pause(milliseconds) {
    speak();
    return new Promise((resolve) => setTimeout(resolve, milliseconds));
  }

  function reportBytes() {
    const length = reports.reduce((sum, report) => sum + report.length, 0);
    const bytes = new Uint8Array(length);
    let at = 0;
    for (const report of reports) { bytes.set(report, at); at += report.length; }
    return bytes;
  }

  function reportPrinted(bytes) {
    reports.push(bytes);
    unsaved = true;
    // The print dialog gets the lines as the bytes end them (CR LF).
    printout.textContent = String.fromCharCode.apply(null, reportBytes()).replace(/\r\n/g, "\n");
    document.body.classList.add("has-reports");
    downloadButton.disabled = false;
    say("Rapporto stampato nella pagina: si può scaricare o stampare.");
  }

  function ended() {
    running = false;
    waiting = null;
    keys = [];
    screen.classList.add("ended");
    endedNotice.hidden = false;
    breakButton.disabled = true;
    say(endedNotice.querySelector("p").textContent);
    speak();
    setState("ended");
    byId("restart").focus();
  }

  const pageSide = {
    show, bell, rowLeft, cleared, reportPrinted, ended, nextKey, pause,
    keyWaiting: () => keys.length > 0,
    discardKeys: () => { keys = []; },
  };

  function start() {
    keys = [];
    waiting = null;
    heard = null;
    lastKind = null;
    running = true;
    screen.classList.remove("ended");
    endedNotice.hidden = true;
    breakButton.disabled = false;
    setState("working");
    createSpiraldo({ spiraldoPage: pageSide }).catch((error) => {
      // A browser without WebAssembly, say: the page says so where the screen would be.
      running = false;
      screen.textContent = "Il programma non si avvia in questo browser: " + error;
      setState("ended");
    });
    focusKeys();
  }

  // ---- Keys ------------------------------------------------------------------

  // The field a phone's keyboard (or an input method) types into. It holds
  // one blank before the caret, so that Backspace has something to delete.
  function resetField() {
    keysField.value = " ";
    keysField.setSelectionRange(1, 1);
  }

  function focusKeys() {
    if (!composing) resetField();
    keysField.focus({ preventScroll: true });
  }

  function selectionIsEmpty() {
    const selection = window.getSelection();
    return !selection || selection.isCollapsed || selection.toString() === "";
  }

  document.addEventListener("keydown", (event) => {
    if (event.target instanceof HTMLButtonElement && (event.key === "Enter" || event.key === " ")) return;
    // An input method's or a dead key's keys: their text comes at the composition's end.
    if (event.isComposing || composing || event.keyCode === 229 ||
        ["Unidentified", "Process", "Dead"].includes(event.key)) return;
    const character = [...event.key].length === 1;
    // AltGr: Ctrl and Alt together on some systems; its character is typed.
    const altGraph = character && (event.getModifierState("AltGraph") || (event.ctrlKey && event.altKey));
    if (event.ctrlKey && !event.altKey && !event.metaKey) {
      // Ctrl+C is the break key unless there is text to copy; Ctrl+Break too.
      if ((event.key === "c" || event.key === "C") && selectionIsEmpty() || event.key === "Cancel") {
        event.preventDefault();
        type(NAMED + KIND.brk);
      } else if (event.key === "s" || event.key === "S") {
        event.preventDefault();
        save();
      }
      return;  // Ctrl+P prints the reports (or the screen) by the print style
    }
    if (event.metaKey || (event.altKey && !altGraph)) return;
    if (!running) return;
    let code;
    if (event.key in NAMED_KEYS && !event.ctrlKey) code = NAMED + NAMED_KEYS[event.key];
    else if (character) code = event.key.codePointAt(0);
    else return;  // the function keys and the rest stay the browser's
    event.preventDefault();
    type(code);
    if (document.activeElement !== keysField) focusKeys();
  });

  // A phone's keyboard sends no key codes: what it types arrives in the field.
  // While a composition runs the field holds its text; only what it commits is typed.
  keysField.addEventListener("compositionstart", () => { composing = true; });
  keysField.addEventListener("compositionend", (event) => {
    composing = false;
    typeText(event.data || "");
    resetField();
  });
  keysField.addEventListener("beforeinput", (event) => {
    if (composing || event.isComposing || /Composition/.test(event.inputType)) return;
    event.preventDefault();
    switch (event.inputType) {
      case "insertText":
      case "insertReplacementText":
      case "insertFromPaste":
      case "insertFromDrop":
        typeText(event.data || (event.dataTransfer && event.dataTransfer.getData("text/plain")) || "");
        break;
      case "insertLineBreak":
      case "insertParagraph":
        type(NAMED + KIND.enter);
        break;
      case "deleteContentBackward":
        type(NAMED + KIND.backspace);
        break;
      case "deleteContentForward":
        type(NAMED + KIND.del);
        break;
    }
  });
  keysField.addEventListener("input", () => { if (!composing && keysField.value !== " ") resetField(); });
  // The grid shows it takes the keys: its focus ring follows the field's focus.
  keysField.addEventListener("focus", () => screen.classList.add("taking-keys"));
  keysField.addEventListener("blur", () => screen.classList.remove("taking-keys"));

  // A tap or click on the screen that selects nothing brings the keyboard.
  screen.addEventListener("click", () => { if (selectionIsEmpty()) focusKeys(); });

  // ---- Reports, the screen, printing ------------------------------------------

  function download(bytes, name) {
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([bytes], { type: "text/plain" }));
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  }

  function saveReports() {
    download(reportBytes(), "spiraldo-report.txt");
    unsaved = false;
  }

  // The screen as it stands (a report shown on it, say): its rows, trailing
  // blanks removed, with the printer's line ends.
  function saveScreen() {
    const rows = shownRows.map((row) => row.trimEnd());
    while (rows.length > 0 && rows[rows.length - 1] === "") rows.pop();
    const text = rows.map((row) => row + "\r\n").join("");
    download(Uint8Array.from(text, (character) => character.charCodeAt(0) & 0xff), "spiraldo-screen.txt");
  }

  function save() { if (reports.length > 0) saveReports(); else saveScreen(); }

  breakButton.addEventListener("click", () => { type(NAMED + KIND.brk); focusKeys(); });
  byId("restart").addEventListener("click", start);
  downloadButton.addEventListener("click", () => { saveReports(); focusKeys(); });
  saveScreenButton.addEventListener("click", () => { saveScreen(); focusKeys(); });
  printButton.addEventListener("click", () => { window.print(); focusKeys(); });

  // Closing the tab throws the reports away: the browser asks first.
  window.addEventListener("beforeunload", (event) => {
    if (!unsaved) return;
    event.preventDefault();
    event.returnValue = "";
  });

  // The page kept for use with no network, where the browser allows it.
  if ("serviceWorker" in navigator && /^https?:$/.test(location.protocol))
    navigator.serviceWorker.register("service-worker.js").catch(() => {});

  start();
})();

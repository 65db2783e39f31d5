// The panel in a browser: pictures from the panel drawn on the canvas, the
// pointer sent back (see the server's host/serve/device_message.h).
'use strict';
(() => {
  const params = new URLSearchParams(location.search);
  const canvas = document.getElementById('panel');
  const ctx = canvas.getContext('2d', { alpha: false });
  const status = document.getElementById('status');
  const tip = document.getElementById('tip');
  let ws = null, hello = null, retries = 0, refused = false;
  let drawing = Promise.resolve();
  let pointer = null, longPress = 0, tipHide = 0, refitTimer = 0;

  function show(state, text) {
    status.className = state;
    status.textContent = text;
  }

  function streamUrl() {
    const q = new URLSearchParams();
    for (const k of ['view', 'gauges', 'scale']) if (params.has(k)) q.set(k, params.get(k));
    q.set('vw', String(Math.floor(window.innerWidth)));
    q.set('vh', String(Math.floor(window.innerHeight)));
    q.set('dpr', String(window.devicePixelRatio || 1));
    return (location.protocol === 'https:' ? 'wss://' : 'ws://') + location.host + '/stream?' + q;
  }

  function connect() {
    show(hello ? 'lost' : 'connecting', hello ? 'reconnecting' : 'connecting');
    const sock = new WebSocket(streamUrl());
    sock.binaryType = 'arraybuffer';
    ws = sock;
    sock.onmessage = (e) => {
      if (typeof e.data === 'string') message(JSON.parse(e.data));
      else picture(sock, e.data);
    };
    sock.onclose = () => {
      if (ws !== sock) return;
      ws = null;
      pointer = null;
      if (refused) return;
      show('lost', hello ? 'panel gone: reconnecting' : 'no panel: retrying');
      setTimeout(connect, Math.min(5000, 300 * ++retries));
    };
  }

  function message(m) {
    if (m.t === 'hello') {
      hello = m;
      retries = 0;
      const dpr = window.devicePixelRatio || 1;
      if (canvas.width !== m.width || canvas.height !== m.height) {
        canvas.width = m.width;
        canvas.height = m.height;
      }
      canvas.style.width = m.width / dpr + 'px';
      canvas.style.height = m.height / dpr + 'px';
      canvas.dataset.scale = m.scale;
      canvas.dataset.x = m.x;
      canvas.dataset.y = m.y;
      document.title = m.view === 'whole panel' ? 'Panel' : 'Panel: ' + m.view;
      show('connected', 'connected');
    } else if (m.t === 'tip') {
      showTip(m);
    } else if (m.t === 'refused') {
      refused = true;
      show('refused', m.why);
    }
  }

  // 'P', version (u32), width, height, count (u16), then per rectangle
  // x, y, w, h (u16) and the PNG's length (u32) and bytes; little-endian.
  function picture(sock, buffer) {
    const v = new DataView(buffer);
    if (v.byteLength < 11 || v.getUint8(0) !== 80) return;
    const version = v.getUint32(1, true), count = v.getUint16(9, true);
    const parts = [];
    let at = 11;
    for (let i = 0; i < count && at + 12 <= v.byteLength; i++) {
      const x = v.getUint16(at, true), y = v.getUint16(at + 2, true), length = v.getUint32(at + 8, true);
      at += 12;
      parts.push({ x, y, blob: new Blob([new Uint8Array(buffer, at, length)], { type: 'image/png' }) });
      at += length;
    }
    // Pictures are drawn in the order they came, each once all its parts are decoded.
    drawing = drawing.then(async () => {
      const images = await Promise.all(parts.map((p) =>
        createImageBitmap(p.blob, { colorSpaceConversion: 'none', premultiplyAlpha: 'none' })));
      images.forEach((image, i) => {
        ctx.drawImage(image, parts[i].x, parts[i].y);
        image.close();
      });
      canvas.dataset.version = version;
      if (sock.readyState === WebSocket.OPEN) sock.send('ack ' + version);
    }).catch(() => {});
  }

  // A point of the canvas in panel pixels of the view.
  function at(e) {
    const r = canvas.getBoundingClientRect();
    const px = (e.clientX - r.left) * canvas.width / r.width, py = (e.clientY - r.top) * canvas.height / r.height;
    return [px / hello.scale, py / hello.scale];
  }

  function send(text) {
    if (ws && ws.readyState === WebSocket.OPEN) ws.send(text);
  }

  function showTip(m) {
    if (!m.text) return;
    tip.textContent = m.text;
    tip.hidden = false;
    const r = canvas.getBoundingClientRect();
    const x = r.left + m.x * hello.scale * r.width / canvas.width, y = r.top + m.y * hello.scale * r.height / canvas.height;
    tip.style.left = Math.max(4, Math.min(window.innerWidth - tip.offsetWidth - 4, x - tip.offsetWidth / 2)) + 'px';
    tip.style.top = Math.max(4, y - tip.offsetHeight - 24) + 'px';
    clearTimeout(tipHide);
    tipHide = setTimeout(() => { tip.hidden = true; }, 4000);
  }

  // One pointer at a time: a tap is a click, a finger held keeps a knob turning.
  canvas.addEventListener('pointerdown', (e) => {
    e.preventDefault();
    if (pointer !== null || !hello || e.button > 0) return;
    pointer = e.pointerId;
    canvas.setPointerCapture(e.pointerId);
    const [x, y] = at(e);
    send('down ' + x.toFixed(2) + ' ' + y.toFixed(2));
    clearTimeout(longPress);
    longPress = setTimeout(() => send('tip ' + x.toFixed(2) + ' ' + y.toFixed(2)), 600);
  });
  const end = (e) => {
    if (e.pointerId !== pointer) return;
    e.preventDefault();
    pointer = null;
    clearTimeout(longPress);
    send('up');
  };
  canvas.addEventListener('pointerup', end);
  canvas.addEventListener('pointercancel', end);
  canvas.addEventListener('lostpointercapture', end);
  for (const type of ['touchstart', 'touchmove', 'gesturestart', 'dblclick', 'contextmenu'])
    canvas.addEventListener(type, (e) => e.preventDefault(), { passive: false });

  // Fitted again on rotation and resize: the panel draws at the new scale.
  const refit = () => {
    if (params.has('scale')) return;
    clearTimeout(refitTimer);
    refitTimer = setTimeout(() => {
      if (ws) {
        const old = ws;
        ws = null;
        old.close();
      }
      pointer = null;
      connect();
    }, 250);
  };
  window.addEventListener('resize', refit);
  window.addEventListener('orientationchange', refit);
  connect();
})();

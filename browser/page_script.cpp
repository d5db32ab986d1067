/*
 * Builds the JavaScript that carries out one named page operation. kLibrary is a function
 * expression that takes the operation's name and its argument object, and pageCall appends a call
 * to it, so the page receives a single expression whose value comes back as plain JSON. Inside,
 * docs chooses the top document or every frame of the given window name together with its offset.
 * each runs a per-document action until one gives a result other than 0, null or empty. A switch
 * on the name selects click, fill, submit, extract, table, contains, pos, tags or tagEvent, and
 * any other name yields null.
 */
#include "browser/page_script.h"

namespace cx::browser {

namespace {

// Operations return plain values (numbers, texts, arrays, small objects), never elements.
constexpr const char* kLibrary = R"JS((function (op, a) {
  function attr(el, name) { var v = el.getAttribute(name); return v === null ? '' : v; }
  // The documents an action applies to: the top one, or every frame of that window name, depth first.
  function docs(frame) {
    if (!frame) return [{ doc: document, x: 0, y: 0 }];
    var out = [];
    (function walk(win, x, y) {
      var list;
      try { list = win.document.querySelectorAll('frame,iframe'); } catch (e) { return; }
      for (var i = 0; i < list.length; i++) {
        var f = list[i], cw = f.contentWindow, d = null, name = '';
        try { d = cw.document; name = cw.name; } catch (e) { continue; }
        if (!d) continue;
        var r = f.getBoundingClientRect();
        var fx = x + r.left + f.clientLeft, fy = y + r.top + f.clientTop;
        if (name === frame) out.push({ doc: d, x: fx, y: fy });
        walk(cw, fx, fy);
      }
    })(window, 0, 0);
    return out;
  }
  // Applies fn to each document until one gives a result that is not zero or empty.
  function each(fn, none) {
    var list = docs(a.frame), r = none;
    for (var i = 0; i < list.length; i++) {
      r = fn(list[i].doc, list[i]);
      if (r !== 0 && r !== null && r !== undefined && r !== '') return r;
    }
    return r;
  }
  function formMatches(el) {
    if (!a.form) return true;
    var f = el.form;
    if (!f) return false;
    return attr(f, 'name') === a.form || 'ACTION:' + f.action === a.form || 'ACTION:' + attr(f, 'action') === a.form;
  }
  function tags(d, tag) { return Array.prototype.slice.call(d.getElementsByTagName(tag)); }
  function clickTest(el, name, value) {
    switch (name) {
      case 'TITLE': if (el.title === value) return true; break;
      case 'ID': if (el.id === value) return true; break;
      case 'TEXT': if (el.innerText === value) return true; break;
      case 'HREF': if (el.href === value || attr(el, 'href') === value) return true; break;
      case 'NAME': if (attr(el, 'name') === value && formMatches(el)) return true; break;
      case 'CLASSNAME': if (el.className === value && formMatches(el)) return true; break;
      case 'SRC': if (el.src === value || attr(el, 'src') === value) return true; break;
      case 'COORDS': if (attr(el, 'coords') === value) return true; break;
      case 'RADIO': case 'CHECKBOX':
        if (attr(el, 'name') + ':' + el.value === value && formMatches(el)) return true; break;
    }
    return el.getAttribute(name) === value;
  }
  // The element an extraction or position names: by index, by name or id, or by an attribute.
  function pick(d, how) {
    var list = tags(d, a.tag);
    if (how === 'index') return list[a.index] || null;
    for (var i = 0; i < list.length; i++) {
      var el = list[i];
      if (how === 'name') { if (attr(el, 'name') === a.name || el.id === a.name) return el; continue; }
      var n = a.attr, up = n.toUpperCase(), v;
      if (up === 'CLASS') v = el.className;
      else if (up === 'TEXT' && a.textAttr) v = el.innerText;
      else v = el.getAttribute(n);
      if (v === a.value) return el;
    }
    return null;
  }
  function crlf(t) { return String(t).replace(/\r\n|\r|\n/g, '\r\n'); }
  function textOf(el) {
    if (el.tagName === 'INPUT') return el.value + (el.type === 'checkbox' && el.checked ? ':CHECKED' : '');
    return crlf(el.innerText);
  }
  function fire(el, type) { el.dispatchEvent(new Event(type, { bubbles: true })); }
  function content(el, mode) {
    try {
      if (mode === 'H') return crlf(el.innerHTML);
      if (mode === 'O') return crlf(el.outerHTML);
      return crlf(el.innerText);
    } catch (e) { return ''; }
  }
  function byAttrib(list) {
    var up = a.attr.toUpperCase();
    return list.filter(function (el) { return (up === 'CLASS' ? el.className : el.getAttribute(a.attr)) === a.value; });
  }
  function submitForm(f) {
    if (typeof f.onsubmit === 'function') f.onsubmit(new Event('submit'));
    HTMLFormElement.prototype.submit.call(f);
  }
  switch (op) {
    case 'click':
      return each(function (d) {
        var list = tags(d, a.tag);
        if (!list.length) return 0;
        if (a.attr === 'INDEX') {
          var el = list[parseInt(a.value, 10) || 0];
          if (!el) return 0;
          el.click();
          return 1;
        }
        for (var i = 0; i < list.length; i++)
          if (clickTest(list[i], a.attr, a.value)) { list[i].click(); return 1; }
        return 0;
      }, 0);
    case 'fill':
      return each(function (d) {
        var kinds = ['input', 'select', 'textarea'], el = null;
        for (var k = 0; k < kinds.length && !el; k++) {
          var list = tags(d, kinds[k]);
          for (var i = 0; i < list.length; i++) {
            var e = list[i], n = attr(e, 'name');
            if ((n === a.field || (n === '' && e.id === a.field)) && formMatches(e)) { el = e; break; }
          }
        }
        if (!el) return 0;
        if (el.tagName === 'SELECT') {
          var v = a.value;
          if (v.indexOf('#INDEX#:') === 0) {
            var rest = v.substring(8);
            if (rest.toUpperCase() === 'ALL') {
              for (var j = 0; j < el.options.length; j++) el.options[j].selected = true;
            } else {
              var at = parseInt(rest, 10) || 0;
              if (at < 0 || at >= el.options.length) return -1;
              if (el.multiple) el.options[at].selected = true; else el.selectedIndex = at;
            }
          } else {
            var found = -1;
            for (var o = 0; o < el.options.length; o++) if (el.options[o].text === v) { found = o; break; }
            if (found < 0) return -1;
            if (el.multiple) el.options[found].selected = true; else el.selectedIndex = found;
            fire(el, 'change');
          }
        } else {
          el.value = a.value;
        }
        var ev = a.event.toLowerCase();
        if (ev === 'onchange' && /onchange/i.test(el.outerHTML)) fire(el, 'change');
        if (ev === 'submit' && el.form) submitForm(el.form);
        return 1;
      }, 0);
    case 'submit':
      return each(function (d) {
        var forms = tags(d, 'form');
        for (var i = 0; i < forms.length; i++) {
          var f = forms[i];
          if (attr(f, 'name') === a.form || 'ACTION:' + f.action === a.form || 'ACTION:' + attr(f, 'action') === a.form) {
            submitForm(f);
            return 1;
          }
        }
        return 0;
      }, 0);
    case 'extract':
      return each(function (d) {
        var el = pick(d, a.how);
        if (!el) return null;
        return a.all ? crlf(el.outerHTML) : textOf(el);
      }, null);
    case 'table':
      return each(function (d) {
        var list = tags(d, 'table'), t = null;
        if (a.name === undefined) t = list[a.index] || null;
        else for (var i = 0; i < list.length && !t; i++)
          if (attr(list[i], 'name') === a.name || list[i].id === a.name || list[i].className === a.name) t = list[i];
        if (!t) return null;
        var lines = [];
        for (var r = 0; r < t.rows.length; r++) {
          var cells = t.rows[r].cells, parts = [];
          for (var c = 0; c < cells.length; c++) {
            var s = a.flatten ? cells[c].innerText.replace(/[\r\n]/g, ' ') : crlf(cells[c].innerText);
            parts.push('"' + s.replace(/"/g, '""') + '"');
          }
          lines.push(parts.join(','));
        }
        return lines;
      }, null);
    case 'contains':
      return each(function (d) {
        if (!d.body) return -1;
        var hay = a.html ? d.body.innerHTML : d.body.innerText;
        return hay.indexOf(a.text) >= 0 ? 1 : -1;
      }, 0);
    case 'pos': {
      // The screen position of the page's client area, then the element's offsets within it.
      var bx = (window.outerWidth - window.innerWidth) / 2;
      if (bx < 0) bx = 0;
      var cy = window.outerHeight - window.innerHeight - bx;
      if (cy < 0) cy = 0;
      var base = { x: Math.round(window.screenX + bx), y: Math.round(window.screenY + cy), found: false };
      var list = docs(a.frame);
      for (var i = 0; i < list.length; i++) {
        var el = a.attr.toUpperCase() === 'INDEX' ? (tags(list[i].doc, a.tag)[parseInt(a.value, 10) || 0] || null)
                                                  : pick(list[i].doc, 'attrib');
        if (!el) continue;
        var x = 0, y = 0;
        for (var e = el; e; e = e.offsetParent) { x += e.offsetLeft; y += e.offsetTop; }
        return { x: Math.round(base.x + list[i].x + x), y: Math.round(base.y + list[i].y + y), found: true };
      }
      return base;
    }
    case 'tags': {
      if (!document.body) return [];
      var els = tags(document.body, a.tag);
      if (a.attr !== undefined) els = byAttrib(els);
      return els.map(function (el) { return content(el, a.mode); });
    }
    case 'tagEvent': {
      var el;
      if (a.attr !== undefined) el = byAttrib(tags(document, a.tag))[0];
      else el = tags(document, a.tag)[a.index - 1];
      if (!el) return ['Tag not found'];
      var errors = [], ev = a.event.toLowerCase();
      if (ev === 'click') { try { el.click(); } catch (e) { errors.push('Error invoking tag click'); } }
      else if (ev === 'focus') { try { el.focus(); } catch (e) { errors.push('Error focusing element'); } }
      var byIndex = a.attr === undefined, text = byIndex ? a.value : a.newValue;
      var write = byIndex ? text !== '' : ev !== 'click' && ev !== 'focus';
      if (write) {
        try { if (!('value' in el)) throw 0; el.value = text; } catch (e) { errors.push('unable to set tag value'); }
      }
      return errors;
    }
  }
  return null;
}))JS";

}  // namespace

// Serializes op as a JSON string and args compactly, keeping non-ASCII characters as they are and
// replacing invalid UTF-8 instead of throwing, then appends both as the call's arguments after the
// library text; JSON text reads as a JavaScript literal, so the page evaluates one expression. For
// op click with args {"tag":"A"} the text ends in ("click",{"tag":"A"}). The whole library is sent
// with every call and defines no globals, so nothing persists in the page between operations.
std::string pageCall(const std::string& op, const json& args) {
  return std::string(kLibrary) + "(" + json(op).dump() + "," +
         args.dump(-1, ' ', false, json::error_handler_t::replace) + ")";
}

}  // namespace cx::browser

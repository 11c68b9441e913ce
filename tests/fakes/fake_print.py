#!/usr/bin/python3
"""Local stand-in for the photo-print web service.

Listens on 127.0.0.1 (the port is the first line of standard output, then one
line per request once its record is written) and plays a small stateful
service: a partner session, a user login, photo uploads as SOAP 1.2 requests,
a cart and the end of the session. Every request is checked here,
independently of the client's code, and its record (JSON, one line per
request in the log file) lists the problems found:

* form bodies: the field names in their exact order, each value
  percent-decoded and compared with what the test says was typed;
* the upload envelope: its exact prefix, parsed with ElementTree (the
  children of UploadFile in order), the Base64 content decoded strictly and
  compared with the file given on the command line by name, and its size;
* the cart's ImagesXML: the identifiers this service issued, in order.

Replies put their elements below a default namespace, nest them and add
decoys after the real ones, so a client that looks elements up by name
anywhere and takes the first one reads the right values.

--fault OPERATION=KIND makes one operation misbehave: status (non-200 with a
good body), notxml, nomerchant, soapfault, close (drop the connection).
"""

import argparse
import base64
import binascii
import hashlib
import http.server
import json
import os
import socket
import sys
import threading
import urllib.parse
import xml.etree.ElementTree as ET

import fake_services

NS = "https://print.test/v3/"
SOAP12 = "http://www.w3.org/2003/05/soap-envelope"
ENVELOPE_PREFIX = (
    '<?xml version="1.0" encoding="utf-8"?>'
    '<soap12:Envelope xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"'
    ' xmlns:xsd="http://www.w3.org/2001/XMLSchema"'
    ' xmlns:soap12="http://www.w3.org/2003/05/soap-envelope">'
    '<soap12:Body><UploadFile xmlns="' + NS + '"><SessionID>')
UPLOAD_CHILDREN = ["SessionID", "PartnerSourceID", "UserID", "FileBinaryArray", "FileStreamSize", "Filename"]

FORMS = {
    "BeginPartnerSession": ["PartnerID", "Password"],
    "GetUserID": ["SessionID", "EmailAddress", "Password"],
    "AddImagesToCart": ["SessionID", "MerchantID", "PartnerSourceID", "UserID", "ImagesXML"],
    "EndSession": ["SessionID"],
}

# Identifiers hold characters that must be escaped when they go back as XML.
SESSION_ID = "S&1<2>"
USER_ID = "U-7&8"
MERCHANT_ID = "M\"9'"


Server = fake_services.Server


def xml_reply(operation, inner):
    """The operation's element below a default namespace, nested one level,
    with a decoy of every element after the real ones."""
    return ('<?xml version="1.0" encoding="utf-8"?>'
            '<Reply xmlns="' + NS + '"><Result><' + operation + '>' + inner + '</' + operation + '>'
            '</Result><Decoys>' + inner.replace(">", ">decoy-", 1) + '</Decoys></Reply>').encode()


def esc(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;")


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):
        pass

    def do_POST(self):
        cfg = self.server.cfg
        length = int(self.headers.get("Content-Length", "0") or "0")
        path = urllib.parse.urlsplit(self.path).path
        operation = path.rsplit("/", 1)[-1] if path != cfg.service_path else "UploadFile"
        fault = self.server.faults.get(operation)
        if fault == "close":
            self.rfile.read(min(length, max(1, length // 2)))
            self.close_connection = True
            self.connection.shutdown(socket.SHUT_RDWR)
            self.server.log({"operation": operation, "dropped": True, "problems": []})
            return
        body = self.rfile.read(length)
        problems = []
        record = {"operation": operation, "path": self.path, "length": len(body),
                  "content_type": self.headers.get("Content-Type"), "problems": problems}
        if len(body) != length:
            problems.append("Content-Length does not match the body")
        if operation == "UploadFile":
            status, reply = self.upload(body, record, problems, fault)
        elif operation in FORMS:
            status, reply = self.form(operation, body, record, problems, fault)
        else:
            problems.append("unknown operation " + operation)
            status, reply = 404, b"not found"
        self.server.log(record)
        self.send_response(status)
        self.send_header("Content-Type", "text/xml; charset=utf-8")
        self.send_header("Content-Length", str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)

    def form(self, operation, body, record, problems, fault):
        cfg = self.server.cfg
        if self.headers.get("Content-Type") != "application/x-www-form-urlencoded":
            problems.append("form content type: %r" % self.headers.get("Content-Type"))
        try:
            text = body.decode("ascii")
        except UnicodeDecodeError:
            problems.append("form body is not ASCII")
            text = ""
        pairs = []
        for item in text.split("&") if text else []:
            name, sep, value = item.partition("=")
            if not sep:
                problems.append("field without '=': " + item)
            if "+" in value:
                problems.append("a '+' in a value (blanks must be %20)")
            pairs.append([name, urllib.parse.unquote(value, errors="strict")])
        record["fields"] = pairs
        names = [p[0] for p in pairs]
        if names != FORMS[operation]:
            problems.append("fields %r, expected %r" % (names, FORMS[operation]))
        fields = dict(pairs)
        expected = {}
        if operation == "BeginPartnerSession":
            expected = {"PartnerID": cfg.partner_id, "Password": cfg.partner_password}
        elif operation == "GetUserID":
            expected = {"SessionID": SESSION_ID, "EmailAddress": cfg.email, "Password": cfg.password}
        elif operation == "AddImagesToCart":
            expected = {"SessionID": SESSION_ID, "MerchantID": MERCHANT_ID,
                        "PartnerSourceID": cfg.source_id, "UserID": USER_ID}
            self.check_images_xml(fields.get("ImagesXML", ""), record, problems)
        elif operation == "EndSession":
            expected = {"SessionID": SESSION_ID}
        for name, value in expected.items():
            if fields.get(name) != value:
                problems.append("%s is %r, expected %r" % (name, fields.get(name), value))

        if fault == "notxml":
            return 200, b"<html>this is not the service"
        if operation == "BeginPartnerSession":
            inner = "<SessionID>" + esc(SESSION_ID) + "</SessionID>"
        elif operation == "GetUserID":
            ok = fields.get("EmailAddress") == cfg.email and fields.get("Password") == cfg.password
            if not ok:
                return 200, xml_reply("GetUserIDFault", "<Message>Invalid login</Message>")
            inner = "<UserID>" + esc(USER_ID) + "</UserID>"
            if fault != "nomerchant":
                inner += "<Merchant><MerchantID>" + esc(MERCHANT_ID) + "</MerchantID></Merchant>"
        elif operation == "AddImagesToCart":
            inner = "<AutoLoginURL>" + esc(cfg.cart_url) + "</AutoLoginURL>"
        else:
            inner = "<Status>" + cfg.end_status + "</Status>"
        return (500 if fault == "status" else 200), xml_reply(operation, inner)

    def check_images_xml(self, text, record, problems):
        record["images_xml"] = text
        prefix = '<?xml version="1.0" encoding="utf-16"?><Images>'
        if not text.startswith(prefix) or not text.endswith("</Images>"):
            problems.append("ImagesXML frame: %r" % text[:80])
            return
        try:
            root = ET.fromstring(text[len('<?xml version="1.0" encoding="utf-16"?>'):])
        except ET.ParseError as e:
            problems.append("ImagesXML is not XML: %s" % e)
            return
        ids = [child.text or "" for child in root]
        if any(child.tag != "ImageID" for child in root):
            problems.append("ImagesXML children: %r" % [c.tag for c in root])
        record["image_ids"] = ids
        if ids != self.server.issued:
            problems.append("ImagesXML ids %r, issued %r" % (ids, self.server.issued))

    def upload(self, body, record, problems, fault):
        cfg = self.server.cfg
        if self.headers.get("Content-Type") != "application/soap+xml; charset=utf-8":
            problems.append("upload content type: %r" % self.headers.get("Content-Type"))
        try:
            text = body.decode("utf-8")
        except UnicodeDecodeError:
            problems.append("envelope is not UTF-8")
            text = ""
        if not text.startswith(ENVELOPE_PREFIX):
            problems.append("envelope prefix: %r" % text[:len(ENVELOPE_PREFIX) + 20])
        if "\n" in text or "\r" in text:
            problems.append("line break in the envelope")
        try:
            root = ET.fromstring(body)
            upload = root.find("{%s}Body/{%s}UploadFile" % (SOAP12, NS))
            children = list(upload) if upload is not None else []
            tags = [c.tag.split("}")[-1] for c in children]
            if tags != UPLOAD_CHILDREN:
                problems.append("UploadFile children %r" % tags)
            values = {c.tag.split("}")[-1]: (c.text or "") for c in children}
        except ET.ParseError as e:
            problems.append("envelope is not XML: %s" % e)
            values = {}
        for name, want in (("SessionID", SESSION_ID), ("UserID", USER_ID), ("PartnerSourceID", cfg.source_id)):
            if values.get(name) != want:
                problems.append("%s is %r, expected %r" % (name, values.get(name), want))
        name = values.get("Filename", "")
        record["filename"] = name
        try:
            content = base64.b64decode(values.get("FileBinaryArray", ""), validate=True)
        except (binascii.Error, ValueError) as e:
            problems.append("Base64 content: %s" % e)
            content = b""
        record["content_md5"] = hashlib.md5(content).hexdigest()
        record["content_length"] = len(content)
        if values.get("FileStreamSize") != str(len(content)):
            problems.append("FileStreamSize %r for %d bytes" % (values.get("FileStreamSize"), len(content)))
        original = self.server.files.get(name)
        if original is not None and original != content:
            problems.append("content differs from the file " + name)
        if fault == "soapfault":
            reply = ('<?xml version="1.0" encoding="utf-8"?><soap:Envelope xmlns:soap="' + SOAP12 + '">'
                     '<soap:Body><soap:Fault><soap:Code><soap:Value>soap:Receiver</soap:Value></soap:Code>'
                     '<soap:Reason><soap:Text>failed</soap:Text></soap:Reason></soap:Fault></soap:Body>'
                     '</soap:Envelope>').encode()
            return 500, reply
        if fault == "notxml":
            return 200, b"not xml at all"
        with self.server.lock:
            image_id = "I%d&x" % (len(self.server.issued) + 1)
            self.server.issued.append(image_id)
        reply = ('<?xml version="1.0" encoding="utf-8"?><soap:Envelope xmlns:soap="' + SOAP12 + '">'
                 '<soap:Body><UploadFileResponse xmlns="' + NS + '"><UploadFile><Result><ImageID>' + esc(image_id) +
                 '</ImageID></Result></UploadFile><ImageID>decoy</ImageID></UploadFileResponse></soap:Body>'
                 '</soap:Envelope>').encode()
        return (500 if fault == "status" else 200), reply


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--log", required=True)
    parser.add_argument("--service-path", default="/svc")
    parser.add_argument("--partner-id", default="123")
    parser.add_argument("--partner-password", default="pa&s=w+rd")
    parser.add_argument("--source-id", default="456")
    parser.add_argument("--email", default="user@example.test")
    parser.add_argument("--password", default="")
    parser.add_argument("--cart-url", default="https://print.test/cart?login=1&t=2")
    parser.add_argument("--end-status", default="Success")
    parser.add_argument("--file", action="append", default=[], help="a file the client will upload, by path")
    parser.add_argument("--fault", action="append", default=[])
    cfg = parser.parse_args()

    server = Server(("127.0.0.1", 0), Handler)
    server.cfg = cfg
    server.lock = threading.Lock()
    server.issued = []
    server.faults = dict(f.split("=", 1) for f in cfg.fault)
    server.files = {}
    for path in cfg.file:
        with open(path, "rb") as f:
            server.files[os.path.basename(path)] = f.read()
    log_file = open(cfg.log, "a", encoding="utf-8")

    def log(record):
        with server.lock:
            log_file.write(json.dumps(record) + "\n")
            log_file.flush()
            print("request", flush=True)

    server.log = log
    print(server.server_address[1], flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    sys.stdin.read()
    server.shutdown()


if __name__ == "__main__":
    main()

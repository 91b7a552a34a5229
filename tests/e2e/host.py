"""The test host under Wine: its command protocol and the events it reports."""

import collections
import queue
import subprocess
import threading
import time

from desktop import WINE_LOADERS, spawn, stop_process


# Commands whose reply is not named after them.
REPLY_NAMES = {"poll": "keyboard", "pause": "paused", "resume": "resumed", "die": "dying"}


class HostError(Exception):
    """The host did not answer as expected."""


# The arguments of one OnInputMessage call.
Event = collections.namedtuple("Event", "code value modifiers")

# A message the host's window received: its name as the host prints it, wParam, lParam and
# its time (GetMessageTime).
Message = collections.namedtuple("Message", "name wparam lparam time")

# Where a poll mark ("polled <number>", with --poll-marks 1) fell: how many events and
# messages had come before it, and the poll's number (1 for the host's first, as in its
# recording).
PollMark = collections.namedtuple("PollMark", "events messages poll", defaults=(0,))

# A keyboard read the host printed (--print-keys 1): the poll's number, the scan codes it had
# down, and how many messages had come before it.
KeyRead = collections.namedtuple("KeyRead", "poll codes messages")


class WindowError(HostError):
    """Wine could not give the host its window."""


class Host:
    """zor_testhost started under Wine. Lines are read on a thread of their own; events,
    keyboard results and the window's traced messages are collected as they arrive, replies
    go to whoever asked."""

    def __init__(self, desktop, exe, bits, options, log_path):
        self.desktop = desktop
        self.args = [WINE_LOADERS[bits], exe, *map(str, options)]
        self.log_path = log_path
        self.process = None
        self.lines = queue.Queue()
        self.transcript = []  # every line, for the failure report
        self.events = []
        self.gains = []
        self.messages = []
        self.polls = []  # a PollMark for each "polled" line
        self.key_reads = []  # a KeyRead for each "keys" line

    def start(self, timeout):
        self.log = open(self.log_path, "w")
        self.process = spawn(self.args, self.desktop.env, stdin=subprocess.PIPE,
                             stdout=subprocess.PIPE, stderr=self.log, text=True, bufsize=1)
        threading.Thread(target=self._read, daemon=True).start()
        deadline = time.monotonic() + timeout
        lifecycle = self._reply("lifecycle", deadline)
        ready = self._next_reply(deadline, "'ready'")
        if ready[:2] == ["error", "window"]:
            raise WindowError(" ".join(ready))
        return lifecycle, self._check_name(ready, "ready")

    def stop(self, timeout=10.0):
        """Asks the host to quit; kills it when it does not."""
        if self.process is None:
            return
        try:
            if self.process.poll() is None:
                self.send("quit")
                self._reply("bye", time.monotonic() + timeout)
                self.process.wait(timeout)
        except (HostError, OSError, ValueError):
            pass
        finally:
            stop_process(self.process, 1.0)
            self.process = None
            self.log.close()

    def wait_exit(self, timeout):
        """Collects the host's lines up to the end of its output, then its exit status."""
        deadline = time.monotonic() + timeout
        while True:
            try:
                line = self.lines.get(timeout=max(0.0, deadline - time.monotonic()))
            except queue.Empty:
                raise HostError("timed out waiting for the host to end")
            if line is None:
                break
            self._note(line)
        try:
            return self.process.wait(max(0.0, deadline - time.monotonic()))
        except subprocess.TimeoutExpired:
            raise HostError("the host closed its output but did not end")

    def send(self, command):
        self.transcript.append("> " + command)
        try:
            self.process.stdin.write(command + "\n")
            self.process.stdin.flush()
        except BrokenPipeError:
            raise HostError(f"the host exited before it took '{command}'")

    def request(self, command, timeout=5.0):
        """Sends the command and returns the words of its reply after the reply's name."""
        self.send(command)
        name = REPLY_NAMES.get(command.split()[0], command.split()[0])
        return self._reply(name, time.monotonic() + timeout)[1:]

    def sync(self):
        """What the module saw at its last poll: cursor x, y, the held IMF_ bits and
        IsFullEndDoubleButtonDown."""
        return tuple(int(word) for word in self.request("sync"))

    def wait_sync(self, wanted, what, timeout=5.0):
        """Asks for sync until wanted(x, y, held, full_end) is true."""
        return self.wait_until(lambda: wanted(*self.sync()), what, timeout)

    def wait_gain(self, result, start, what, timeout=5.0):
        """Asks for sync until a poll after the `start`-th reported result has reported
        `result`."""
        return self.wait_until(lambda: self.sync() and result in self.gains[start:], what,
                               timeout)

    def wait_events(self, wanted, what, start=0, timeout=5.0):
        """Reads until wanted(events since `start`) is true; returns those events."""
        self.wait_output(lambda: wanted(self.events[start:]), what, timeout)
        return self.events[start:]

    def wait_messages(self, wanted, what, start=0, timeout=5.0):
        """Reads until wanted(the names of the messages since `start`) is true; returns the
        messages."""
        self.wait_output(lambda: wanted([m.name for m in self.messages[start:]]), what, timeout)
        return self.messages[start:]

    def wait_output(self, condition, what, timeout=5.0):
        """Reads events, keyboard results and messages until condition() is true."""
        deadline = time.monotonic() + timeout
        while not condition():
            words = self._take(deadline, what)
            if words is not None:
                raise HostError(f"unexpected line while waiting for {what}: {' '.join(words)}")

    def wait_until(self, condition, what, timeout=5.0):
        deadline = time.monotonic() + timeout
        while True:
            result = condition()
            if result:
                return result
            if time.monotonic() > deadline:
                raise HostError(f"timed out waiting for {what}")
            time.sleep(0.01)

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(line.rstrip("\n"))
        self.lines.put(None)

    def _take(self, deadline, what):
        """Reads a line. Events, keyboard results, messages, poll marks and keyboard reads are
        collected and give None; any other line is returned as its words."""
        try:
            line = self.lines.get(timeout=max(0.0, deadline - time.monotonic()))
        except queue.Empty:
            raise HostError(f"timed out waiting for {what}")
        if line is None:
            raise HostError(f"host exited while waiting for {what}")
        return self._note(line)

    def _note(self, line):
        """Keeps a line in the transcript. Events, keyboard results, messages and poll marks
        are collected and give None; any other line gives its words."""
        self.transcript.append(line)
        words = line.split()
        if words[:1] == ["event"] and len(words) == 4:
            self.events.append(Event(*map(int, words[1:])))
            return None
        if words[:1] == ["gain"]:
            self.gains.append(int(words[1]))
            return None
        if words[:1] == ["msg"] and len(words) == 5:
            self.messages.append(Message(words[1], int(words[2], 16), int(words[3], 16),
                                         int(words[4])))
            return None
        if words[:1] == ["polled"] and len(words) == 2:
            self.polls.append(PollMark(len(self.events), len(self.messages), int(words[1])))
            return None
        if words[:1] == ["keys"] and len(words) == 3:
            codes = set() if words[2] == "-" else {int(code, 16) for code in words[2].split(",")}
            self.key_reads.append(KeyRead(int(words[1]), codes, len(self.messages)))
            return None
        return words

    def _next_reply(self, deadline, what):
        """The next line that is not an event, a keyboard result, a message or a poll mark."""
        while True:
            words = self._take(deadline, what)
            if words is not None:
                return words

    def _reply(self, name, deadline):
        return self._check_name(self._next_reply(deadline, f"'{name}'"), name)

    @staticmethod
    def _check_name(words, name):
        if words[0] != name:
            raise HostError(f"expected '{name}', got: {' '.join(words)}")
        return words


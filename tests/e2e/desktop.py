"""A headless desktop for the end-to-end suite: Xvfb, a Wine prefix and its wineserver.

Desktop.stop() ends everything started here. Should the driver die without it, even by
SIGKILL, Xvfb and the host go with it (they get SIGKILL when their parent dies), and a reaper
process, left behind in a session of its own, ends the prefix's wineserver and every Wine
process: Wine's own services run in sessions of their own and outlive their parents.
"""

import ctypes
import fcntl
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

WINE_LOADERS = {32: "/usr/lib/wine/wine", 64: "/usr/lib/wine/wine64"}
WINESERVER = "/usr/lib/wine/wineserver"

# What to install when a tool is missing.
INSTALL = {
    "Xvfb": "sudo apt-get install -y xvfb",
    "xdotool": "sudo apt-get install -y xdotool",
    WINE_LOADERS[64]: "sudo apt-get install -y wine wine64",
    WINE_LOADERS[32]: "sudo dpkg --add-architecture i386 && sudo apt-get update && "
                      "sudo apt-get install -y wine32:i386",
    WINESERVER: "sudo apt-get install -y wine wine64",
}

READY_STAMP = ".zordll-e2e-ready"


class SetupError(Exception):
    """The desktop could not be brought up."""


class ServerLost(SetupError):
    """The desktop's wineserver ended while a program ran. Every Wine process then ends at
    once, with status 0 or 1 and no message, whatever it was doing."""


def missing_tools(bits):
    """Install commands for every tool this bitness needs and the system lacks."""
    needed = ["Xvfb", "xdotool", WINE_LOADERS[bits], WINESERVER]
    return [f"{tool} is missing: {INSTALL[tool]}" for tool in needed
            if not (shutil.which(tool) or os.access(tool, os.X_OK))]


def tail(path, count):
    """The last `count` lines of a log file, or what kept it from being read."""
    try:
        with open(path, errors="replace") as log:
            return log.read().splitlines()[-count:]
    except OSError as problem:
        return [str(problem)]


def _die_with_parent():
    libc = ctypes.CDLL(None, use_errno=True)
    libc.prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG


def spawn(args, env, **kwargs):
    """A child process that is killed when the driver dies."""
    return subprocess.Popen(args, env=env, preexec_fn=_die_with_parent, **kwargs)


def stop_process(process, grace=5.0):
    """Terminates the process, then kills it if it has not ended after `grace` seconds."""
    if process is None or process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(grace)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


class Desktop:
    """Xvfb on a free display, with the X keyboard layout `layout` when given (setxkbmap's
    name), and a wineserver for `prefix`, created when missing."""

    def __init__(self, prefix, log_dir, layout=None):
        self.prefix = os.path.abspath(prefix)
        self.log_dir = log_dir
        self.layout = layout
        self.xvfb = None
        self.wineserver = None
        self.reaper = None
        self.lock = None
        self.env = None
        self.display = None
        self.logs = []

    def start(self, timeout=240.0):
        deadline = time.monotonic() + timeout
        self._lock_prefix(deadline)
        self._start_xvfb()
        # Wine takes the layout when its server starts, so it is set before.
        if self.layout:
            if not shutil.which("setxkbmap"):
                raise SetupError("setxkbmap is missing: sudo apt-get install -y x11-xkb-utils")
            self.run(["setxkbmap", "-display", self.display, self.layout], 10)
        self.env = self._wine_env()
        # A server left over from a killed run would refuse ours; the lock says it is stale.
        self.run([WINESERVER, "-k"], 10, check=False)
        os.makedirs(self.prefix, exist_ok=True)
        self._start_reaper()
        self.wineserver = subprocess.Popen([WINESERVER, "-f", "-p"], env=self.env,
                                           stdout=subprocess.DEVNULL,
                                           stderr=self._log("wineserver"))
        self._wait_for_server(deadline)
        self._prepare_prefix(deadline)

    def stop(self):
        cleaned = self._end_wine()
        stop_process(self.wineserver)
        self.wineserver = None
        self._release_reaper(cleaned)
        stop_process(self.xvfb)
        self.xvfb = None
        for log in self.logs:
            log.close()
        self.logs = []
        if self.lock is not None:
            self.lock.close()
            self.lock = None

    def _end_wine(self):
        """Ends every Wine process of the prefix; False when that is not certain."""
        if self.wineserver is None:
            return True
        try:
            self.run([WINESERVER, "-k"], 30, check=False)
            return True
        except SetupError:
            return False

    # No program starts before the server listens: one started earlier would start a server of
    # its own, and ours would give up.
    def _wait_for_server(self, deadline):
        while not self._server_listens():
            if self.wineserver.poll() is not None:
                raise SetupError(f"the wineserver ended at start-up ({self.wineserver.returncode})"
                                 f": {self._server_log_tail()}")
            if time.monotonic() > deadline:
                raise SetupError("the wineserver did not start listening")
            time.sleep(0.02)

    def _server_listens(self):
        """The server works in its folder, server-DEVICE-INODE, where it makes its socket."""
        try:
            folder = os.readlink(f"/proc/{self.wineserver.pid}/cwd")
        except OSError:
            return False
        return (os.path.basename(folder).startswith("server-") and
                os.path.exists(os.path.join(folder, "socket")))

    def server_lost(self, grace=0.0):
        """What ended the desktop's wineserver, when it has ended or ends within `grace`
        seconds; None while it runs."""
        if self.wineserver is None:
            return None
        try:
            status = self.wineserver.wait(grace)
        except subprocess.TimeoutExpired:
            return None
        return f"the wineserver ended (status {status}); its log ends: {self._server_log_tail()}"

    def _server_log_tail(self):
        return " | ".join(tail(os.path.join(self.log_dir, "wineserver.log"), 10)) or "(empty)"

    def xdotool(self, *args):
        """Runs xdotool on the desktop's display; returns its output."""
        return self.run(["xdotool", *map(str, args)], 10)

    # One driver at a time per prefix: a prefix has one wineserver, tied to one display.
    def _lock_prefix(self, deadline):
        os.makedirs(os.path.dirname(self.prefix), exist_ok=True)
        self.lock = open(self.prefix + ".lock", "w")
        while True:
            try:
                fcntl.flock(self.lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
                return
            except BlockingIOError:
                if time.monotonic() > deadline:
                    raise SetupError(f"{self.prefix} is in use by another run")
                time.sleep(0.2)

    # The reaper shares the prefix's lock, so no other run takes the prefix before it is done.
    def _start_reaper(self):
        self.reaper = subprocess.Popen([sys.executable, os.path.abspath(__file__), "--reap"],
                                       env=self.env, stdin=subprocess.PIPE, text=True,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                       pass_fds=(self.lock.fileno(),), start_new_session=True)

    def _release_reaper(self, cleaned):
        """Tells the reaper that the prefix is clean, or leaves the cleaning to it."""
        if self.reaper is None:
            return
        try:
            self.reaper.communicate("done\n" if cleaned else "", timeout=10)
        except subprocess.TimeoutExpired:
            pass  # still cleaning; it ends by itself, and holds the lock until then
        self.reaper = None

    def _start_xvfb(self):
        read_end, write_end = os.pipe()
        try:
            self.xvfb = spawn(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24",
                               "-nolisten", "tcp", "-noreset"], os.environ.copy(),
                              pass_fds=(write_end,), stdout=subprocess.DEVNULL,
                              stderr=self._log("xvfb"))
            os.close(write_end)
            write_end = -1
            self.display = ":" + self._read_display(read_end)
        finally:
            os.close(read_end)
            if write_end >= 0:
                os.close(write_end)

    @staticmethod
    def _read_display(fd, timeout=10.0):
        text = b""
        deadline = time.monotonic() + timeout
        while not text.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([fd], [], [], left)[0]:
                raise SetupError("Xvfb did not report its display")
            chunk = os.read(fd, 16)
            if not chunk:
                raise SetupError("Xvfb exited at start-up")
            text += chunk
        return text.decode().strip()

    def _wine_env(self):
        env = os.environ.copy()
        # No Mono or Gecko install dialogs; Wine's messages only on request.
        env.update(DISPLAY=self.display, WINEPREFIX=self.prefix, WINEARCH="win64",
                   WINEDEBUG=os.environ.get("ZORDLL_E2E_WINEDEBUG", "-all"),
                   WINEDLLOVERRIDES="mscoree,mshtml=")
        return env

    def _prepare_prefix(self, deadline):
        stamp = os.path.join(self.prefix, READY_STAMP)
        if os.path.exists(stamp):
            return
        left = max(10.0, deadline - time.monotonic())
        self.run([WINE_LOADERS[64], "wineboot", "-i"], left)
        # A crash ends the program instead of waiting on the debugger's dialog.
        self.run([WINE_LOADERS[64], "reg", "add", r"HKCU\Software\Wine\WineDbg", "/v",
                   "ShowCrashDialog", "/t", "REG_DWORD", "/d", "0", "/f"], 60)
        with open(stamp, "w") as done:
            done.write("wineboot -i and ShowCrashDialog=0 done\n")

    def run(self, args, timeout, check=True):
        """Runs a short command on the desktop and returns its standard output."""
        returncode, output, errors = self.capture(args, timeout)
        if check and returncode != 0:
            raise SetupError(f"{' '.join(args)} failed ({returncode}): {errors[-500:]}")
        return output

    def capture(self, args, timeout, winedebug=None):
        """Runs a short command on the desktop, with Wine's messages of the WINEDEBUG channels
        `winedebug` when given; returns its exit status, standard output and standard error.
        Output goes through files, not pipes: a Wine program starts services that outlive it
        and would hold a pipe open until the timeout."""
        env = self.env if self.env is not None else dict(os.environ, DISPLAY=self.display)
        if winedebug:
            env = dict(env, WINEDEBUG=winedebug)
        with tempfile.TemporaryFile("w+") as out, tempfile.TemporaryFile("w+") as err:
            try:
                result = subprocess.run(args, env=env, timeout=timeout, stdin=subprocess.DEVNULL,
                                        stdout=out, stderr=err, text=True,
                                        preexec_fn=_die_with_parent)
            except subprocess.TimeoutExpired:
                raise SetupError(f"{' '.join(args)} took more than {timeout:.0f} s")
            # A program the server's end stopped may end before the server has; a failure
            # waits a moment for it.
            lost = args[0] != WINESERVER and self.server_lost(1.0 if result.returncode else 0.0)
            if lost:
                raise ServerLost(f"{' '.join(args)} ended with status {result.returncode}: {lost}")
            return result.returncode, _read_back(out), _read_back(err)

    def _log(self, name):
        """A log file in the log directory, closed by stop()."""
        os.makedirs(self.log_dir, exist_ok=True)
        self.logs.append(open(os.path.join(self.log_dir, name + ".log"), "w"))
        return self.logs[-1]


def on_own_desktop(prefix, log_dir, work):
    """work(desktop) on a desktop of its own, brought up and stopped around it; once more on a
    new desktop when the wineserver ended under it, after saying so on standard error."""
    for attempt in (1, 2):
        desktop = Desktop(prefix, log_dir)
        try:
            desktop.start()
            return work(desktop)
        except ServerLost as problem:
            if attempt == 2:
                raise
            print(f"{problem}; running it again on a new desktop", file=sys.stderr)
        finally:
            desktop.stop()


def _read_back(file):
    file.seek(0)
    return file.read()


def reap():
    """The reaper: waits for the driver to finish and, unless it reports that it cleaned up,
    ends every Wine process of the prefix in its environment."""
    if sys.stdin.readline().strip() != "done":
        subprocess.run([WINESERVER, "-k"], timeout=60, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


if __name__ == "__main__" and sys.argv[1:] == ["--reap"]:
    reap()

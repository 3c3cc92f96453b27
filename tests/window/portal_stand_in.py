#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""A stand-in for the desktop's settings portal on a private session bus.

Owns org.freedesktop.portal.Desktop and answers the colour-scheme query the way the real portal
does (Read wraps the value twice, ReadOne once). Values: 0 no preference, 1 dark, 2 light.

Usage: portal_stand_in.py SCHEME [DELAY_SECONDS NEW_SCHEME]
With a delay, it emits SettingChanged with NEW_SCHEME that many seconds after the first Read,
so the change is always a live one: the client has read the old scheme before it arrives.
It runs until the bus goes away (the end of dbus-run-session).
"""
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

BUS_NAME = "org.freedesktop.portal.Desktop"
OBJECT_PATH = "/org/freedesktop/portal/desktop"
INTERFACE = "org.freedesktop.portal.Settings"
NAMESPACE = "org.freedesktop.appearance"
KEY = "color-scheme"


class Settings(dbus.service.Object):
    def __init__(self, bus, scheme, pending_change=None):
        super().__init__(bus, OBJECT_PATH)
        self.scheme = scheme
        self.pending_change = pending_change  # (milliseconds, new scheme) after the first Read

    def _value(self, namespace, key):
        if namespace != NAMESPACE or key != KEY:
            raise dbus.exceptions.DBusException(
                "no such setting", name="org.freedesktop.portal.Error.NotFound")
        return dbus.UInt32(self.scheme)

    @dbus.service.method(INTERFACE, in_signature="ss", out_signature="v")
    def Read(self, namespace, key):
        value = self._value(namespace, key)
        if self.pending_change:
            delay_ms, new_scheme = self.pending_change
            self.pending_change = None
            GLib.timeout_add(delay_ms, self.change, new_scheme)
        return dbus.UInt32(value, variant_level=2)

    @dbus.service.method(INTERFACE, in_signature="ss", out_signature="v")
    def ReadOne(self, namespace, key):
        return dbus.UInt32(self._value(namespace, key), variant_level=1)

    @dbus.service.signal(INTERFACE, signature="ssv")
    def SettingChanged(self, namespace, key, value):
        pass

    def change(self, scheme):
        self.scheme = scheme
        self.SettingChanged(NAMESPACE, KEY, dbus.UInt32(scheme))
        return False  # once


def main():
    scheme = int(sys.argv[1])
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    pending = (int(float(sys.argv[2]) * 1000), int(sys.argv[3])) if len(sys.argv) >= 4 else None
    settings = Settings(bus, scheme, pending)
    name = dbus.service.BusName(BUS_NAME, bus)  # kept alive for the life of the process
    GLib.MainLoop().run()
    del name


if __name__ == "__main__":
    main()

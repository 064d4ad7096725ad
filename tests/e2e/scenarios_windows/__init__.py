"""Scenarios of the Windows program under Wine; importing registers them in this order."""

from scenarios_windows import test_windows  # noqa: F401

"""The scenarios of the Windows program under Wine."""

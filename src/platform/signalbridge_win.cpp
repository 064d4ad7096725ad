// No such signals here: the bridge stays inactive.
#include "signalbridge.h"

void SignalBridge::catchEarly() {}

void SignalBridge::endOnFault(bool) {}

SignalBridge::SignalBridge(QObject *parent) : QObject(parent) {}

SignalBridge::~SignalBridge() = default;

void SignalBridge::drain() {}

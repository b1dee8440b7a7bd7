namespace Tamsel {}
